/* Memory layout of the example programs: everything in the first 512 KB, so
   that a program runs from emulation memory. The vector table sits at 0 (the
   68000 fetches its reset stack pointer and program counter from there), the
   code follows it, the stack grows down from the top of the 512 KB. */
OUTPUT_FORMAT("elf32-m68k")
OUTPUT_ARCH(m68k)
ENTRY(_start)

MEMORY
{
    emulation (rwx) : ORIGIN = 0x00000000, LENGTH = 512K
}

SECTIONS
{
    .vectors 0x00000000 : { KEEP(*(.vectors)) } > emulation

    .text 0x00000400 : {
        KEEP(*(.text.boot))
        *(.text.startup .text.startup.*)
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
    } > emulation

    .data : { *(.data .data.*) . = ALIGN(4); } > emulation

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } > emulation

    __stack_top = ORIGIN(emulation) + LENGTH(emulation);

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame) }
}
