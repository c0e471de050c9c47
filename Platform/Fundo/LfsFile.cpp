/*
 * Reads and writes a file through pread and pwrite at a position that the object keeps itself.
 * Both directions share one loop, which advances that position by the bytes really moved. The
 * descriptor's own offset plays no part in transfers, which is why getLength may move it freely.
 */
#include "Fundo/LfsFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tovra::Fundo {
namespace {

template <class Call, class Byte>
int64_t Transfer(Call call, int descriptor, Byte* buffer, uint64_t length, int64_t& position)
{
    // The system refuses a range that reaches past the largest offset, where no file has bytes anyway.
    length = std::min<uint64_t>(length, INT64_MAX - position);
    uint64_t done = 0;
    while (done < length) {
        const ssize_t count = call(descriptor, buffer + done, length - done, position);
        // A signal that interrupts the call before any byte has moved is no failure, so the same
        // range is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        // A failure after some bytes is not reported at once: if 4096 bytes moved before it, the
        // result is 4096, and a failure that persists gives -1 on the next call.
        if (count < 0 && done == 0)
            return -1;
        if (count <= 0)
            break;
        done += count;
        position += count;
    }
    return static_cast<int64_t>(done);
}

} // namespace

bool CLfsFile::open(const char* path, uint32_t flags)
{
    close();
    // modeReadWrite wins over modeWrite, and with neither the file is read-only.
    const int access = flags & modeReadWrite ? O_RDWR : flags & modeWrite ? O_WRONLY : O_RDONLY;
    const int create = flags & modeCreate ? O_CREAT | O_TRUNC : 0;
    // Without O_NONBLOCK, opening a named pipe would wait for its other end.
    m_descriptor = ::open(path, access | create | O_CLOEXEC | O_NONBLOCK, 0666);

    struct stat status;
    // The system lets a directory be opened for reading, so it has to be recognised and closed
    // here.
    if (isOpen() && (fstat(m_descriptor, &status) != 0 || S_ISDIR(status.st_mode)))
        close();
    return isOpen();
}

void CLfsFile::close()
{
    if (isOpen())
        ::close(m_descriptor);
    m_descriptor = -1;
    m_position = 0;
}

int64_t CLfsFile::read(void* buffer, uint64_t length)
{
    return Transfer(pread, m_descriptor, static_cast<char*>(buffer), length, m_position);
}

int64_t CLfsFile::write(const void* buffer, uint64_t length)
{
    return Transfer(pwrite, m_descriptor, static_cast<const char*>(buffer), length, m_position);
}

bool CLfsFile::seek(int64_t offset, SeekPosition from)
{
    const int64_t origin = from == begin ? 0 : from == current ? m_position : getLength();
    // A failed getLength shows up as a negative origin. Testing that first also keeps both range
    // checks from overflowing. From position 100, an offset of -100 is accepted and -101 is
    // refused.
    if (!isOpen() || origin < 0 || offset < -origin || offset > INT64_MAX - origin)
        return false;
    m_position = origin + offset;
    return true;
}

int64_t CLfsFile::getLength() const
{
    // Unlike fstat, this also measures a block device.
    return lseek(m_descriptor, 0, SEEK_END);
}

} // namespace Tovra::Fundo
