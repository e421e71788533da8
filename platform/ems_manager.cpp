/*
 * Keeps logical pages in one memory file and shows up to four of them at a time by mapping parts
 * of that file over a fixed frame. All state lives in `emm`: which pool pages are taken, which run
 * each handle owns, and what the frame shows now. Map, release and restore build the frame they
 * want as a FrameMap and pass it to show_in_frame, which changes just what differs. A manager must
 * be installed before a handle can be allocated, and handles come before mappings.
 */
#include "platform/ems_manager.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace {

struct FramePage {
  uint16_t handle = 0;  // 0: nothing mapped here
  uint16_t logical = 0;
};
using FrameMap = std::array<FramePage, EMS_FRAME_PAGES>;

struct Handle {
  bool open = false;
  uint16_t first = 0;  // first pool page of its contiguous run
  uint16_t count = 0;
  bool saved = false;
  FrameMap saved_map{};
};

struct Manager {
  bool present = false;
  int pool = -1;  // memory file holding every logical page
  uint16_t total = 0;
  std::vector<bool> page_used;
  uint8_t* frame = nullptr;
  FrameMap mapped{};
  // Indexed by handle number, so slot 0 stays unused.
  std::array<Handle, EMM_HANDLES + 1> handles{};
  uint8_t fail_function = 0;
  int fail_after = 0;
  uint8_t fail_status = 0;
  uint64_t remaps = 0;
};
Manager emm;

// Counts calls of the chosen function alone. With `fail_after` at 3, two calls go through and the
// third fails; the counter is then 0, which disarms the switch.
bool injected_failure(uint8_t function, uint8_t* status) {
  if (emm.fail_after == 0 || emm.fail_function != function) return false;
  if (--emm.fail_after > 0) return false;
  *status = emm.fail_status;
  return true;
}

// No handle is open while there is no manager, so services that start here answer EMM_BAD_HANDLE
// then and need no test of `present`.
Handle* find_handle(uint16_t handle) {
  if (handle == 0 || handle > EMM_HANDLES || !emm.handles[handle].open) return nullptr;
  return &emm.handles[handle];
}

// Puts pool pages into the frame (or plain memory where nothing is mapped),
// one mapping call per run of pages that lie next to each other in both.
bool show_in_frame(const FrameMap& wanted) {
  for (int p = 0; p < EMS_FRAME_PAGES;) {
    if (wanted[p].handle == emm.mapped[p].handle && wanted[p].logical == emm.mapped[p].logical) {
      ++p;
      continue;
    }
    int run = 1;
    long first = -1;
    if (wanted[p].handle) {
      first = emm.handles[wanted[p].handle].first + wanted[p].logical;
      // Neighbours may belong to different handles: only their pool positions count. If a handle
      // starts at pool page 6 and its logical pages 0 and 1 go to physical pages 2 and 3, pool
      // pages 6 and 7 are mapped by one 32 KB call. A run may also take in a page that is already
      // right, which is simply mapped to the same memory again.
      while (p + run < EMS_FRAME_PAGES && wanted[p + run].handle &&
             emm.handles[wanted[p + run].handle].first + wanted[p + run].logical == first + run) {
        ++run;
      }
    }
    void* at = emm.frame + p * EMS_PAGE_BYTES;
    size_t bytes = static_cast<size_t>(run) * EMS_PAGE_BYTES;
    // MAP_FIXED replaces the old mapping in place, so pointers into the frame keep their address.
    // Pool page 8 lies at file offset 8 * 16384 = 131072.
    void* got = first >= 0
                    ? mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, emm.pool,
                           static_cast<off_t>(first) * static_cast<off_t>(EMS_PAGE_BYTES))
                    : mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (got == MAP_FAILED) return false;
    // Recorded run by run, so that if a later call fails, `mapped` still tells what the earlier
    // ones put in the frame.
    for (int i = 0; i < run; ++i) emm.mapped[p + i] = wanted[p + i];
    ++emm.remaps;
    p += run;
  }
  return true;
}

}  // namespace

bool emm_install(uint16_t pages) {
  // The old manager goes first, even when `pages` is 0 or a later step fails. `emm` is filled in
  // after both the pool and the frame exist, so a failure leaves it empty.
  emm_remove();
  if (pages == 0) return false;
  int pool = memfd_create("kev68k-expanded-memory", MFD_CLOEXEC);
  if (pool < 0) return false;
  if (ftruncate(pool, static_cast<off_t>(pages) * static_cast<off_t>(EMS_PAGE_BYTES)) != 0) {
    close(pool);
    return false;
  }
  void* frame = mmap(nullptr, EMS_FRAME_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (frame == MAP_FAILED) {
    close(pool);
    return false;
  }
  emm.pool = pool;
  emm.total = pages;
  emm.page_used.assign(pages, false);
  emm.frame = static_cast<uint8_t*>(frame);
  emm.present = true;
  return true;
}

void emm_remove() {
  if (emm.frame) munmap(emm.frame, EMS_FRAME_BYTES);
  if (emm.pool >= 0) close(emm.pool);
  // This also closes every handle, zeroes the remap count and clears a pending emm_fail_call, so a
  // test has to arm its failure after emm_install.
  emm = Manager{};
}

bool emm_present() { return emm.present; }

uint8_t emm_get_page_frame(uint8_t** frame) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_GET_PAGE_FRAME, &status)) return status;
  if (!emm.present) return EMM_SOFTWARE_FAULT;
  *frame = emm.frame;
  return EMM_OK;
}

uint8_t emm_get_page_counts(uint16_t* free_pages, uint16_t* total_pages) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_GET_PAGE_COUNTS, &status)) return status;
  if (!emm.present) return EMM_SOFTWARE_FAULT;
  uint16_t free_count = 0;
  for (bool used : emm.page_used) free_count += used ? 0 : 1;
  *free_pages = free_count;
  *total_pages = emm.total;
  return EMM_OK;
}

uint8_t emm_allocate_pages(uint16_t count, uint16_t* handle) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_ALLOCATE_PAGES, &status)) return status;
  if (!emm.present) return EMM_SOFTWARE_FAULT;
  if (count == 0) return EMM_ZERO_PAGES;
  if (count > emm.total) return EMM_TOO_MANY_PAGES;
  uint16_t h = 1;
  while (h <= EMM_HANDLES && emm.handles[h].open) ++h;
  if (h > EMM_HANDLES) return EMM_NO_HANDLE;
  // A handle's pages form one run of the pool, so that its pages map into
  // the frame with one call.
  for (uint32_t first = 0; first + count <= emm.total; ++first) {
    uint32_t n = 0;
    while (n < count && !emm.page_used[first + n]) ++n;
    if (n < count) {
      first += n;
      continue;
    }
    for (n = 0; n < count; ++n) emm.page_used[first + n] = true;
    emm.handles[h] = Handle{true, static_cast<uint16_t>(first), count, false, {}};
    *handle = h;
    return EMM_OK;
  }
  return EMM_NOT_ENOUGH_PAGES;
}

uint8_t emm_map_page(uint16_t handle, uint16_t logical_page, uint8_t physical_page) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_MAP_PAGE, &status)) return status;
  Handle* h = find_handle(handle);
  if (!h) return EMM_BAD_HANDLE;
  if (physical_page >= EMS_FRAME_PAGES) return EMM_BAD_PHYSICAL_PAGE;
  if (logical_page >= h->count) return EMM_BAD_LOGICAL_PAGE;
  // Starting from the current map leaves the other three pages alone; mapping a page where it
  // already shows makes no call at all.
  FrameMap wanted = emm.mapped;
  wanted[physical_page] = FramePage{handle, logical_page};
  return show_in_frame(wanted) ? EMM_OK : EMM_SOFTWARE_FAULT;
}

uint8_t emm_release_handle(uint16_t handle) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_RELEASE_HANDLE, &status)) return status;
  Handle* h = find_handle(handle);
  if (!h) return EMM_BAD_HANDLE;
  if (h->saved) return EMM_CONTEXT_SAVED;
  // Frame pages that showed its pages show nothing from now on.
  FrameMap wanted = emm.mapped;
  for (FramePage& p : wanted) {
    if (p.handle == handle) p = FramePage{};
  }
  // The frame lets go of the pages before they return to the pool. Clearing their entries matters
  // too: handle numbers are reused, and show_in_frame compares by handle and logical page, so a
  // stale entry would pass for a mapping of the new owner's page.
  if (!show_in_frame(wanted)) return EMM_SOFTWARE_FAULT;
  for (uint16_t n = 0; n < h->count; ++n) emm.page_used[h->first + n] = false;
  *h = Handle{};
  return EMM_OK;
}

uint8_t emm_get_version(uint8_t* version) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_GET_VERSION, &status)) return status;
  if (!emm.present) return EMM_SOFTWARE_FAULT;
  *version = EMM_VERSION;
  return EMM_OK;
}

uint8_t emm_save_page_map(uint16_t handle) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_SAVE_PAGE_MAP, &status)) return status;
  Handle* h = find_handle(handle);
  if (!h) return EMM_BAD_HANDLE;
  if (h->saved) return EMM_DUPLICATE_SAVE;
  h->saved = true;
  // The whole frame is saved, including pages of other handles.
  h->saved_map = emm.mapped;
  return EMM_OK;
}

uint8_t emm_restore_page_map(uint16_t handle) {
  uint8_t status = EMM_OK;
  if (injected_failure(EMM_RESTORE_PAGE_MAP, &status)) return status;
  Handle* h = find_handle(handle);
  if (!h) return EMM_BAD_HANDLE;
  if (!h->saved) return EMM_NOTHING_SAVED;
  // A page of a handle released since the save shows nothing.
  FrameMap wanted = h->saved_map;
  for (FramePage& p : wanted) {
    if (p.handle && !find_handle(p.handle)) p = FramePage{};
  }
  // `saved` is still set if this fails, so the restore can be tried again.
  if (!show_in_frame(wanted)) return EMM_SOFTWARE_FAULT;
  h->saved = false;  // a saved mapping is restored once
  return EMM_OK;
}

void emm_fail_call(uint8_t function, int nth, uint8_t status) {
  emm.fail_function = function;
  emm.fail_after = nth;
  emm.fail_status = status;
}

uint64_t emm_remap_count() { return emm.remaps; }
