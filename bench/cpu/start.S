| Start-up of the CPU benchmark: the exception vectors, a stack, a cleared
| BSS, then main(). The result goes to D0 and the CPU stops.
	.section .vectors, "a"
	.long	__stack_top		| 0: initial SSP
	.long	_start			| 1: initial PC
	.rept	254
	.long	_unexpected		| every other exception
	.endr

	.section .note.GNU-stack, "", @progbits
	.text
	.globl	_start
_start:
	lea	__bss_start, %a0
	lea	__bss_end, %a1
1:	cmp.l	%a1, %a0
	bcc.s	2f
	clr.l	(%a0)+
	bra.s	1b
2:	jsr	main
	stop	#0x2700
	bra.s	2b

_unexpected:
	move.l	#0xDEADDEAD, %d0
	stop	#0x2700
	bra.s	_unexpected
