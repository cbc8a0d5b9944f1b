#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that run the handlers: one queue, taken first come first served by whichever
// thread is free, so a slow request holds up only its own thread. Jobs posted before start()
// wait for it; jobs left when stop() is called (or posted after it) are dropped unrun.
class HandlerPool {
public:
    using Job = std::function<void()>;

    HandlerPool() = default;
    ~HandlerPool();
    HandlerPool(const HandlerPool &) = delete;
    HandlerPool &operator=(const HandlerPool &) = delete;

    // `atThreadEnd` runs on each thread as it ends (its store connection is closed there).
    void start(int threads, Job atThreadEnd = {});
    void post(Job job);
    // Lets the running jobs finish, then ends the threads; from a thread outside the pool.
    void stop();
    int size() const { return int(m_threads.size()); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    Job m_atThreadEnd;
    std::vector<std::thread> m_threads;
};
