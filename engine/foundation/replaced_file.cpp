#include "engine/foundation/replaced_file.h"

#include <algorithm>
#include <streambuf>
#include <string>
#include <string_view>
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
        return true;
    }
    bool Sync() { return FlushFileBuffers(m_hFile) != 0; }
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
        return true;
    }
    bool Sync() { return fsync(m_fd) == 0; }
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

// What the stream is given, handed to the new file 64 KiB at a time.
class FileBuffer : public std::streambuf {
  public:
    explicit FileBuffer(NewFile& file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }
    bool Written() { return sync() == 0; }

  protected:
    int_type overflow(int_type ch) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override {
        const auto count = static_cast<std::size_t>(pptr() - pbase());
        ok_ = ok_ && file_.Write({pbase(), count});
        setp(buffer_, buffer_ + sizeof buffer_);
        return ok_ ? 0 : -1;
    }

  private:
    NewFile& file_;
    char buffer_[1 << 16];
    bool ok_ = true;
};

}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& out,
                           const std::function<bool(std::ostream&)>& write) {
    std::error_code error;
    std::filesystem::path real = out;
    if (std::filesystem::is_symlink(out, error)) {
        real = std::filesystem::weakly_canonical(out, error);
        if (error) return false;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::filesystem::path temporary = SiblingName(real, attempt);
        NewFile file(temporary, real);
        if (!file.IsOpen()) {
            if (std::filesystem::exists(temporary, error)) continue;  // a leftover: next name
            return false;
        }
        bool written = false;
        {
            FileBuffer buffer(file);
            std::ostream stream(&buffer);
            written = write(stream) && stream.flush() && buffer.Written() && file.Sync();
        }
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
