// The reading end of a FIFO that a test made (mkfifo in its own temporary
// folder), read by a thread of its own while the test writes or runs a
// program that writes, so that the writer never waits on the test.
#ifndef KORVEX_TESTS_SUPPORT_FIFO_READER_H
#define KORVEX_TESTS_SUPPORT_FIFO_READER_H

#include <atomic>
#include <string>
#include <thread>

namespace korvex_test {

class FifoReader {
public:
    // Makes the FIFO sPath and opens it for reading (without waiting for a
    // writer), so that a writer's open finds a reader.
    explicit FifoReader(const std::string &sPath);
    ~FifoReader();
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    // Once every writer is done: what came through.
    std::string Finish();

private:
    int m_lFd = -1;
    std::atomic<bool> m_bDone{false};
    std::string m_sBytes;
    std::thread m_thread;
};

}  // namespace korvex_test

#endif
