// The expanded-memory stand-in: a small in-process manager that offers the
// services of a LIM-style expanded memory manager to the rest of the program.
//
// The manager owns a number of 16 KB logical pages (set by --ems=PAGES) and
// a page frame of four 16 KB physical pages at one fixed address. A handle
// owns some logical pages; mapping a logical page into a physical page makes
// the frame show that page's memory there (it is a real mapping of the same
// memory, not a copy, so what is written through the frame stays in the
// logical page when another one is mapped in its place). A handle can save
// the frame's mapping and restore it later, once per save.
//
// Every service returns the manager's status: 0 for success, otherwise one
// of the EMM_STATUS codes below, as the real manager answers in AH. The
// function numbers the services stand for are given beside them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t EMS_PAGE_BYTES = 16384;
constexpr int EMS_FRAME_PAGES = 4;
constexpr size_t EMS_FRAME_BYTES = EMS_PAGE_BYTES * EMS_FRAME_PAGES;
constexpr int EMM_HANDLES = 255;       // handles 1 .. 255 (0 is the system's)
constexpr uint8_t EMM_VERSION = 0x32;  // "3.2" as the version service answers

enum EmmFunction : uint8_t {
  EMM_GET_PAGE_FRAME = 0x41,
  EMM_GET_PAGE_COUNTS = 0x42,
  EMM_ALLOCATE_PAGES = 0x43,
  EMM_MAP_PAGE = 0x44,
  EMM_RELEASE_HANDLE = 0x45,
  EMM_GET_VERSION = 0x46,
  EMM_SAVE_PAGE_MAP = 0x47,
  EMM_RESTORE_PAGE_MAP = 0x48,
};

enum EmmStatus : uint8_t {
  EMM_OK = 0x00,
  EMM_SOFTWARE_FAULT = 0x80,     // the manager's own memory failed
  EMM_BAD_HANDLE = 0x83,         // no such handle
  EMM_NO_HANDLE = 0x85,          // every handle is in use
  EMM_CONTEXT_SAVED = 0x86,      // a handle released with its mapping still saved
  EMM_TOO_MANY_PAGES = 0x87,     // more pages than the manager has at all
  EMM_NOT_ENOUGH_PAGES = 0x88,   // more pages than are free
  EMM_ZERO_PAGES = 0x89,         // a request for no pages
  EMM_BAD_LOGICAL_PAGE = 0x8A,   // beyond the pages of the handle
  EMM_BAD_PHYSICAL_PAGE = 0x8B,  // beyond the four frame pages
  EMM_DUPLICATE_SAVE = 0x8D,     // a mapping is saved under this handle already
  EMM_NOTHING_SAVED = 0x8E,      // no mapping saved under this handle
};

// Sets the manager up with `pages` logical pages (0: no manager). Returns
// false when the host cannot give it the memory; there is no manager then.
bool emm_install(uint16_t pages);
// Takes the manager away again, with every handle and mapping.
void emm_remove();
// Whether a manager is there (what the program finds behind the interrupt
// vector and the device name of a real one).
bool emm_present();

uint8_t emm_get_page_frame(uint8_t** frame);                                          // 0x41
uint8_t emm_get_page_counts(uint16_t* free_pages, uint16_t* total_pages);             // 0x42
uint8_t emm_allocate_pages(uint16_t count, uint16_t* handle);                         // 0x43
uint8_t emm_map_page(uint16_t handle, uint16_t logical_page, uint8_t physical_page);  // 0x44
uint8_t emm_release_handle(uint16_t handle);                                          // 0x45
uint8_t emm_get_version(uint8_t* version);                                            // 0x46
uint8_t emm_save_page_map(uint16_t handle);                                           // 0x47
uint8_t emm_restore_page_map(uint16_t handle);                                        // 0x48

// Test switch: the `nth` next call (1 = the next) of `function` fails with
// `status` instead of doing its work; 0 clears the switch.
void emm_fail_call(uint8_t function, int nth, uint8_t status);
// How many times the frame's mapping actually changed (restores and maps
// that moved a page), for tests and benchmarks.
uint64_t emm_remap_count();
