| buserror: reads a long word from an address where no memory answers, and
| catches the bus error that follows.
|
| The handler takes the 68000's bus error frame apart (access address and
| function code/direction word) into fault_address and fault_status, counts
| the fault and ends in fault_caught. Where the read lands depends on the
| memory map: a page mapped as guarded, or target memory that does not answer
| with the timeout generator on, gives the bus error; with fault break enabled
| the emulator stops on the access instead.

        .equ    NO_MEMORY, 0x00E00000

        .section .vectors,"a"
        .long   __stack_top             | reset: initial SSP
        .long   _start                  | reset: initial PC
        .long   bus_error               | bus error
        .rept   61
        .long   trap_all
        .endr

        .text
        .globl  _start, probe, bus_error, fault_caught, no_fault
_start:
        move.w  #0x2700,%sr
        clr.l   fault_count
        move.l  #0x55AA55AA,%d1
probe:
        move.l  NO_MEMORY,%d1           | no memory here: bus error
no_fault:                               | reached only when the read succeeded
        bra.s   no_fault

bus_error:
        move.w  (%sp),fault_status      | R/W, I/N and function code
        move.l  2(%sp),fault_address    | the address that failed
        addq.l  #1,fault_count
fault_caught:
        bra.s   fault_caught

trap_all:
        bra.s   trap_all

        .bss
        .balign 4
fault_address:  .space  4
fault_count:    .space  4
fault_status:   .space  2
