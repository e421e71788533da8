| Start-up code and vector table of the C examples.
|
| The table holds the reset stack pointer and program counter, then one entry
| per exception. Every entry names a weak symbol, so a program installs a
| handler just by defining a function of that name; the others end in
| unexpected_exception.

        .section .vectors,"a"
        .globl  _vectors
_vectors:
        .long   __stack_top             | 0  reset: initial SSP
        .long   _start                  | 1  reset: initial PC
        .long   bus_error_handler       | 2
        .long   address_error_handler   | 3
        .long   illegal_handler         | 4
        .long   zero_divide_handler     | 5
        .long   chk_handler             | 6
        .long   trapv_handler           | 7
        .long   privilege_handler       | 8
        .long   trace_handler           | 9
        .long   line_a_handler          | 10
        .long   line_f_handler          | 11
        .rept   13                      | 12-24 reserved, uninitialised, spurious
        .long   unexpected_exception
        .endr
        .long   autovector_1            | 25-31 autovectored interrupts
        .long   autovector_2
        .long   autovector_3
        .long   autovector_4
        .long   autovector_5
        .long   autovector_6
        .long   autovector_7
        .rept   16                      | 32-47 TRAP #0-15
        .long   unexpected_exception
        .endr
        .rept   208                     | 48-255
        .long   unexpected_exception
        .endr

        .weak   bus_error_handler, address_error_handler, illegal_handler
        .weak   zero_divide_handler, chk_handler, trapv_handler
        .weak   privilege_handler, trace_handler, line_a_handler, line_f_handler
        .weak   autovector_1, autovector_2, autovector_3, autovector_4
        .weak   autovector_5, autovector_6, autovector_7
        .set    bus_error_handler, unexpected_exception
        .set    address_error_handler, unexpected_exception
        .set    illegal_handler, unexpected_exception
        .set    zero_divide_handler, unexpected_exception
        .set    chk_handler, unexpected_exception
        .set    trapv_handler, unexpected_exception
        .set    privilege_handler, unexpected_exception
        .set    trace_handler, unexpected_exception
        .set    line_a_handler, unexpected_exception
        .set    line_f_handler, unexpected_exception
        .set    autovector_1, unexpected_exception
        .set    autovector_2, unexpected_exception
        .set    autovector_3, unexpected_exception
        .set    autovector_4, unexpected_exception
        .set    autovector_5, unexpected_exception
        .set    autovector_6, unexpected_exception
        .set    autovector_7, unexpected_exception

        .section .text.boot,"ax"        | first in the code, at 400H
        .globl  _start, program_done, unexpected_exception
_start:
        move.w  #0x2700,%sr             | supervisor state, interrupts masked
        lea     __bss_start,%a0         | clear the uninitialised data
        lea     __bss_end,%a1
1:      cmp.l   %a1,%a0
        bcc.s   2f
        clr.w   (%a0)+
        bra.s   1b
2:      jsr     main
program_done:                           | main returned: set a break here
        bra.s   program_done

unexpected_exception:                   | an exception nobody asked for
        bra.s   unexpected_exception
