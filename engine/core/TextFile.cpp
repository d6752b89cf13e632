/*
 * Opens a file, checks its kind and size on the open descriptor, then reads it in chunks under a
 * byte limit. Failures after the open share one exit that closes the descriptor and empties the
 * text, so a caller gets the whole file or nothing, with the reason in why.
 */
#include "engine/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string ByteSizeText(size_t bytes) {
    // Only exact multiples take the larger unit: 1536 stays "1536 bytes".
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

TextFileResult ReadTextFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    why.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since later library calls may change errno before the return tests it.
        const int err = errno;
        why = std::strerror(err);
        return err == ENOENT || err == ENOTDIR ? TextFileResult::Missing : TextFileResult::Failed;
    }
    const std::string tooLarge = "larger than " + ByteSizeText(maxBytes);
    struct stat st {};
    TextFileResult result = TextFileResult::Read;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = TextFileResult::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        why = "a folder, not a file";
        result = TextFileResult::NotRegular;
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        result = TextFileResult::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = tooLarge;
        result = TextFileResult::TooLarge;
    } else {
        text.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        // The size from fstat is only a first check; the running total catches a file that grows,
        // with at most one buffer read beyond the limit.
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                result = TextFileResult::Failed;
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > maxBytes) {
                why = tooLarge;
                result = TextFileResult::TooLarge;
                break;
            }
        }
    }
    ::close(fd);
    // Drops a partial read after an error or an overrun.
    if (result != TextFileResult::Read) text.clear();
    return result;
}
