| loop: the smallest complete program. It counts D0 down from 1000 and keeps
| a running total of the counter in memory, forever, so that there is always
| something to step through, trace and break on.
|
| The labels _L1 and _L2 follow the convention of compiler-made local labels:
| mkload drops them from the symbol information.

        .section .vectors,"a"
        .long   __stack_top             | reset: initial SSP
        .long   _start                  | reset: initial PC
        .rept   62                      | every other exception ends in trap_all
        .long   trap_all
        .endr

        .text
        .globl  _start, outer, inner, total, passes
_start:
        move.w  #0x2700,%sr
        clr.l   total
        clr.l   passes
outer:
        move.w  #1000,%d0
inner:
        add.l   %d0,total               | total += counter
_L1:    subq.w  #1,%d0
        bne.s   inner
        addq.l  #1,passes
_L2:    bra.s   outer

trap_all:
        bra.s   trap_all

        .bss
        .balign 4
total:  .space  4
passes: .space  4
