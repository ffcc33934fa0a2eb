#pragma once

// Bring to Top (3003) and Send to Bottom (3004) of the selected regions: every region of the
// scene is renumbered from Region::kFirstPriority in its new order, the selection above (or
// below) the rest, each keeping its order within its part. The constructor does the work and
// records {handle, old, new} of each region; it records nothing when none or all of the
// regions are selected or nothing would change, and the scene then drops it.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Command.h"
#include "app/ObjectHandle.h"

class RegionOrderCmd final : public Command {
public:
    static constexpr int kBringToTop = 3003;
    static constexpr int kSendToBottom = 3004;

    struct Record {
        ObjectHandle object;
        std::uint32_t oldPriority = 0;
        std::uint32_t newPriority = 0;
    };

    explicit RegionOrderCmd(int commandId);

    void Do() override { Apply(true); }
    void Undo() override { Apply(false); }

    bool IsEmpty() const { return mRecords.empty(); }
    const std::vector<Record>& Records() const { return mRecords; }

    // The scene's factory: the command for the id, or null when it would do nothing.
    static std::unique_ptr<Command> Make(int commandId);

private:
    void Apply(bool forward);

    std::vector<Record> mRecords;
};
