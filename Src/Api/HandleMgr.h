#pragma once

#include "Driver/FileAnalyzer.h"
#include "Driver/StreamAnalyzer.h"

#include <array>

namespace Tovra::Vexil {

/// Maps handles to their drivers, and keeps a driver alive until its creator has given it up and the last call on it
/// has returned. A slot is one atomic word, so no call ever waits for another, not even on the same handle.
class CHandleMgr {
    struct HANDLE_SLOT;

public:
    /// One call's use of a driver; empty for a handle that is not a live one of that kind.
    template <class Driver>
    class Lease {
    public:
        explicit Lease(HANDLE_SLOT* slot) : m_slot(slot) {}
        ~Lease()
        {
            if (m_slot)
                ReleaseHandle(*m_slot);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        explicit operator bool() const { return m_slot != nullptr; }
        Driver* operator->() const { return static_cast<Driver*>(m_slot->object); }

    private:
        HANDLE_SLOT* m_slot;
    };

    constexpr CHandleMgr() = default;
    ~CHandleMgr();

    /// The lowest free handle, or 0 when all are taken.
    VX_HANDLE AllocSlot(std::unique_ptr<CStreamAnalyzer> driver) { return AllocSlot(std::move(driver), kStream); }
    VX_HANDLE AllocSlot(std::unique_ptr<CFileAnalyzer> driver) { return AllocSlot(std::move(driver), kFile); }

    Lease<CStreamAnalyzer> AcquireStream(VX_HANDLE handle) { return Lease<CStreamAnalyzer>(Acquire(handle, kStream)); }
    Lease<CFileAnalyzer> AcquireFile(VX_HANDLE handle) { return Lease<CFileAnalyzer>(Acquire(handle, kFile)); }

    /// Gives up the creator's reference. A file's worker has ended when this returns kOk.
    int DestroyHandle(VX_HANDLE handle);
    int GetHandleError(VX_HANDLE handle);

private:
    // A slot's state. The kind goes when the creator gives the handle up; the slot stays taken until its last use ends.
    static constexpr uint32_t kTaken = 1;
    static constexpr uint32_t kStream = 2;
    static constexpr uint32_t kFile = 4;
    static constexpr uint32_t kAnyKind = kStream | kFile;
    static constexpr uint32_t kOneUse = 8;

    static constexpr VX_HANDLE kSlotCount = 4096;
    static constexpr size_t kCacheLineSize = 64;

    struct alignas(kCacheLineSize) HANDLE_SLOT {
        std::atomic<uint32_t> state{0};
        IGetError* object = nullptr; ///< Owned by the uses together.
    };

    VX_HANDLE AllocSlot(std::unique_ptr<IGetError> driver, uint32_t kind);
    HANDLE_SLOT* Acquire(VX_HANDLE handle, uint32_t kinds);
    static void ReleaseHandle(HANDLE_SLOT& slot);

    std::array<HANDLE_SLOT, kSlotCount> m_slots{}; ///< Slot 0 is never used.
};

} // namespace Tovra::Vexil
