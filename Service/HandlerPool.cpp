#include "HandlerPool.h"

HandlerPool::~HandlerPool()
{
    stop();
}

void HandlerPool::start(int threads, Job atThreadEnd)
{
    m_atThreadEnd = std::move(atThreadEnd);
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

void HandlerPool::post(Job job)
{
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_jobs.push_back(std::move(job));
            queued = true;
        }
    }
    // Dropped after stop(): what it holds goes with `job`, outside the lock.
    if (queued)
        m_wake.notify_one();
}

void HandlerPool::stop()
{
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_jobs);
    }
}

void HandlerPool::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    if (m_atThreadEnd)
        m_atThreadEnd();
}
