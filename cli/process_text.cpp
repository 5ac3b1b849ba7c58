/*
 * Carries out the conversions in two builds: the Windows one goes through UTF-16 with the Win32
 * conversion calls, the other passes the bytes on unchanged. ReportFileError is shared by both and
 * puts only the path through ForConsole; the message is written as given.
 */
#include "cli/process_text.h"

#include <iostream>

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>
#endif

namespace ferlo::cli {

#ifdef _WIN32
namespace {

// The first call only asks for the size, the second fills the buffer. The length is explicit, so
// no terminator is counted; a failed conversion gives an empty string.
std::string FromWide(const wchar_t* text, int length, UINT codePage) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring ToWide(std::string_view utf8) {
    const auto length = static_cast<int>(utf8.size());
    // The Win32 call treats a length of 0 as an error, so empty text returns first.
    if (length == 0) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), size);
    return out;
}

}  // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the wide line cannot be split, the narrow arguments are taken as they are.
    if (wide == nullptr) {
        texts_.assign(argv, argv + argc);
    } else {
        for (int i = 0; i < count; ++i) {
            texts_.push_back(FromWide(wide[i], static_cast<int>(wcslen(wide[i])), CP_UTF8));
        }
        LocalFree(wide);
    }
    // Taken only once texts_ is complete: a growing vector moves its strings, which could leave
    // earlier pointers dangling.
    for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(ToWide(utf8));
}

std::string ForConsole(std::string_view utf8) {
    // Without a console (output to a file by a program that has none) the text stays UTF-8.
    const UINT codePage = GetConsoleOutputCP();
    if (codePage == 0 || codePage == CP_UTF8) return std::string(utf8);
    const std::wstring wide = ToWide(utf8);
    return FromWide(wide.data(), static_cast<int>(wide.size()), codePage);
}
#else
Utf8Arguments::Utf8Arguments(int argc, char** argv) : texts_(argv, argv + argc) {
    for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(utf8);
}

std::string ForConsole(std::string_view utf8) {
    return std::string(utf8);
}
#endif

void ReportFileError(std::string_view path, std::string_view message) {
    std::cerr << "ferlo-cli: " << ForConsole(path) << ": " << message << '\n';
}

}  // namespace ferlo::cli
