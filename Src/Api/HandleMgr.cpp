/*
 * Hands out slots as handles and counts the uses of each in its state word. AllocSlot stores the
 * driver with one use for its creator, Acquire adds a use for each call, and whoever drops the
 * last use deletes the driver.
 */
#include "Api/HandleMgr.h"

#include <utility>

namespace Tovra::Vexil {

CHandleMgr::~CHandleMgr()
{
    for (VX_HANDLE handle = 1; handle < kSlotCount; ++handle)
        DestroyHandle(handle);
}

VX_HANDLE CHandleMgr::AllocSlot(std::unique_ptr<IGetError> driver, uint32_t kind)
{
    for (VX_HANDLE handle = 1; handle < kSlotCount; ++handle) {
        HANDLE_SLOT& slot = m_slots[handle];
        uint32_t free = 0;
        // The plain read skips taken slots cheaply; the exchange decides between threads that want
        // the same free one.
        if (slot.state == free && slot.state.compare_exchange_strong(free, kTaken)) {
            slot.object = driver.release();
            // Set after the object, because the kind bit is what lets Acquire in. A new file slot
            // reads 1 + 4 + 8 = 13.
            slot.state = kTaken | kind | kOneUse;
            return handle;
        }
    }
    return 0;
}

CHandleMgr::HANDLE_SLOT* CHandleMgr::Acquire(VX_HANDLE handle, uint32_t kinds)
{
    if (handle <= 0 || handle >= kSlotCount)
        return nullptr;
    HANDLE_SLOT& slot = m_slots[handle];
    for (uint32_t state = slot.state; (state & kinds) != 0;) {
        // A failed exchange reloads state, so the loop tests the kind again before it retries.
        if (slot.state.compare_exchange_weak(state, state + kOneUse))
            return &slot;
    }
    return nullptr;
}

void CHandleMgr::ReleaseHandle(HANDLE_SLOT& slot)
{
    if (slot.state.fetch_sub(kOneUse) != (kTaken | kOneUse))
        return;
    // The driver goes before the state becomes 0, or a new owner could take the slot while its
    // object is still being deleted.
    delete std::exchange(slot.object, nullptr);
    slot.state = 0;
}

int CHandleMgr::DestroyHandle(VX_HANDLE handle)
{
    // This use outlasts the worker, so the last one, which deletes the driver, never ends on the worker itself.
    HANDLE_SLOT* slot = Acquire(handle, kAnyKind);
    const Lease<IGetError> use(slot);
    if (!use)
        return kErrInvalidHandle;
    auto* file = dynamic_cast<CFileAnalyzer*>(slot->object);
    // A worker cannot wait for its own end. The handle is still whole here and stays valid.
    if (file && file->IsCurrentThread())
        return kErrCloseThread;

    // Of several concurrent calls only one sees the kind bits in the old value, so the creator's
    // use is dropped just once.
    if ((slot->state.fetch_and(~kAnyKind) & kAnyKind) == 0)
        return kErrInvalidHandle;
    ReleaseHandle(*slot);
    return file ? file->Close() : kOk;
}

int CHandleMgr::GetHandleError(VX_HANDLE handle)
{
    const Lease<IGetError> driver(Acquire(handle, kAnyKind));
    return driver ? driver->GetLastError() : kErrInvalidHandle;
}

} // namespace Tovra::Vexil
