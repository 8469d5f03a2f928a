// A FIFO read by its own thread (see fifo_reader.h).
#include "support/fifo_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvex_test {

FifoReader::FifoReader(const std::string &sPath) {
    if (mkfifo(sPath.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << sPath;
    m_lFd = open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_lFd < 0) {
        ADD_FAILURE() << "cannot open the FIFO " << sPath;
        return;
    }
    m_thread = std::thread([this] {
        char aChunk[65536];
        for (;;) {
            // Read whatever is there; with no writer (yet or any more) a
            // read gives 0 at once (and poll reports a hang-up), so the
            // thread pauses a little between tries.
            const ssize_t lRead = read(m_lFd, aChunk, sizeof aChunk);
            if (lRead > 0) {
                m_sBytes.append(aChunk, size_t(lRead));
                continue;
            }
            if (m_bDone) break;
            usleep(2000);
        }
    });
}

FifoReader::~FifoReader() {
    Finish();
    if (m_lFd >= 0) close(m_lFd);
}

std::string FifoReader::Finish() {
    m_bDone = true;
    if (m_thread.joinable()) m_thread.join();
    return m_sBytes;
}

}  // namespace korvex_test
