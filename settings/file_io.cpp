#include "settings/file_io.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ferlo {
namespace {

constexpr int NameAttempts = 100;

// "name.~<process>.<attempt>" beside path: unique between processes and between attempts.
std::filesystem::path SiblingName(const std::filesystem::path& path, int attempt) {
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const long process = static_cast<long>(getpid());
#endif
    std::filesystem::path sibling = path;
    sibling += ".~" + std::to_string(process) + "." + std::to_string(attempt);
    return sibling;
}

#ifdef _WIN32

class NewFile {
  public:
    // The new file takes default attributes, whatever the replaced one had.
    explicit NewFile(const std::filesystem::path& path, const std::filesystem::path& = {})
        : m_hFile(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~NewFile() { Close(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(m_hFile, bytes.data(), chunk, &written, nullptr)) return false;
            bytes.remove_prefix(written);
        }
        return FlushFileBuffers(m_hFile) != 0;
    }
    bool Close() {
        if (!IsOpen()) return true;
        const bool closed = CloseHandle(m_hFile) != 0;
        m_hFile = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE m_hFile;
};

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

class NewFile {
  public:
    // Takes the mode of the file it will replace, when there is one.
    explicit NewFile(const std::filesystem::path& path, const std::filesystem::path& replaced = {})
        : m_fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) {
        struct stat old {};
        if (IsOpen() && !replaced.empty() && stat(replaced.c_str(), &old) == 0) {
            fchmod(m_fd, old.st_mode & 07777);
        }
    }
    ~NewFile() { Close(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(m_fd, bytes.data(), bytes.size());
            if (written < 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return fsync(m_fd) == 0;
    }
    bool Close() {
        if (!IsOpen()) return true;
        const bool closed = close(m_fd) == 0;
        m_fd = -1;
        return closed;
    }

  private:
    int m_fd;
};

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (rename(from.c_str(), to.c_str()) != 0) return false;
    // Make the rename itself durable; a folder that cannot be synced changes nothing above.
    const int dir = open(to.parent_path().empty() ? "." : to.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

#endif

}  // namespace

std::optional<FileText> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return FileText{};
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > SettingsFileLimit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // No more than the limit, even when the file grew since its size was taken.
    FileText text{true, {}};
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.bytes.size() > SettingsFileLimit) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

bool CanWriteFile(const std::filesystem::path& path) {
    using std::filesystem::perms;
    std::error_code error;
    const perms mode = std::filesystem::status(path, error).permissions();
    if (error ||
        (mode & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none) {
        return false;
    }
#ifdef _WIN32
    return true;
#else
    return access(path.c_str(), W_OK) == 0;
#endif
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::error_code error;
    std::filesystem::path real = target;
    if (std::filesystem::is_symlink(target, error)) {
        real = std::filesystem::weakly_canonical(target, error);
        if (error) return false;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::filesystem::path temporary = SiblingName(real, attempt);
        NewFile file(temporary, real);
        if (!file.IsOpen()) {
            if (std::filesystem::exists(temporary, error)) continue;  // a leftover: next name
            return false;
        }
        const bool written = file.Write(bytes);
        if (file.Close() && written && RenameOver(temporary, real)) return true;
        std::filesystem::remove(temporary, error);
        return false;
    }
    return false;
}

bool CanCreateFileIn(const std::filesystem::path& dir) {
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) return false;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::filesystem::path probe = SiblingName(dir / ".ferlo-probe", attempt);
        NewFile file(probe);
        if (!file.IsOpen()) {
            if (std::filesystem::exists(probe, error)) continue;
            return false;
        }
        file.Close();
        std::filesystem::remove(probe, error);
        return true;
    }
    return false;
}

}  // namespace ferlo
