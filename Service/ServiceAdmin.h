#pragma once

// `zelvo-service admin --data-dir DIR COMMAND`: customer service's work on the data folder,
// which no HTTP route offers. Commands: disputes, complaints, reports, settle EID REFUND.
class ServiceAdmin {
public:
    static int run(int argc, char **argv);
};
