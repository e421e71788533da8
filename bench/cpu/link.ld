/* Flat image at address 0: vectors, code, data; BSS and the stack above. */
ENTRY(_start)
SECTIONS
{
  . = 0;
  .vectors : { KEEP(*(.vectors)) }
  .text : { *(.text .text.*) *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  . = ALIGN(4);
  __bss_start = .;
  .bss : { *(.bss .bss.*) *(COMMON) }
  . = ALIGN(4);
  __bss_end = .;
  __stack_top = 0x100000;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
