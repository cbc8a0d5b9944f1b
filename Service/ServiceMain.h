#pragma once

// Starts zelvo-service: reads the command line, opens the data folder, listens, prints the
// one "listening" line, and runs until SIGTERM or SIGINT.
//   zelvo-service [--listen HOST:PORT] [--data-dir DIR] [--dev]
//                 [--latest-version VERSION --update-url URL]
class ServiceMain {
public:
    static int run(int argc, char **argv);
};
