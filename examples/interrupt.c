/* interrupt: waits for autovectored interrupts and counts them per level.
   The program lowers the interrupt mask to 0 and spins until the counts of
   all levels together reach TICKS_WANTED; a target that raises no interrupt
   keeps it spinning in wait_for_ticks. Level 7 cannot be masked. */

#define TICKS_WANTED 100

volatile unsigned short ticks[8];
volatile unsigned short total_ticks;

static void count(int level)
{
    ticks[level]++;
    total_ticks++;
}

/* The names are the vector table's (see crt0.s); the attribute makes GCC save
   every register it uses and return with RTE. */
__attribute__((interrupt)) void autovector_1(void) { count(1); }
__attribute__((interrupt)) void autovector_2(void) { count(2); }
__attribute__((interrupt)) void autovector_3(void) { count(3); }
__attribute__((interrupt)) void autovector_4(void) { count(4); }
__attribute__((interrupt)) void autovector_5(void) { count(5); }
__attribute__((interrupt)) void autovector_6(void) { count(6); }
__attribute__((interrupt)) void autovector_7(void) { count(7); }

static void enable_interrupts(void)
{
    __asm__ volatile("move.w #0x2000,%%sr" ::: "memory");
}

/* Kept out of line so that it has a name to break on. */
__attribute__((noipa)) void wait_for_ticks(void)
{
    while (total_ticks < TICKS_WANTED)
        continue;
}

int main(void)
{
    enable_interrupts();
    wait_for_ticks();
    return total_ticks;
}
