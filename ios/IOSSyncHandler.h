#pragma once

#include "ios/PlistValue.h"

// Receives the record batches of a pull. A handler reports failure by throwing a
// std::exception, which ends the pull.
class IOSSyncHandler
{
public:
    IOSSyncHandler() = default;
    virtual ~IOSSyncHandler() = default;
    IOSSyncHandler(const IOSSyncHandler &) = delete;
    IOSSyncHandler &operator=(const IOSSyncHandler &) = delete;

    // One batch: record identifier -> record dictionary. The tree is freed after the call.
    virtual void handleRecords(PlistValue records) = 0;
};
