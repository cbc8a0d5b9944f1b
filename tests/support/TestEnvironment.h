#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Shared set-up for test programs: virtual time, a private settings file, and spinning the
// event loop for real (loopback) network traffic.
namespace ZVTest {

// Call at the start of initTestCase(): switches to virtual time and a fresh settings file.
void useFreshEnvironment();

// The scratch folder of this test program (removed at exit).
QString scratchDir();

// Spins the event loop until `done` returns true or `timeoutMs` of real time passes.
// Network traffic in tests is real; only timers and animations are virtual.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

// Advances the virtual clock in small steps, spinning the event loop between them.
void advance(double seconds, double step = 1.0 / 60.0);

} // namespace ZVTest
