/* sort: sorts a table of sixteen numbers with insertion sort, then checks the
   result. sorted_ok is 1 when the table came out in order, 0 otherwise. */

#define COUNT 16

short table[COUNT] = {
    503, 87, 512, 61, 908, 170, 897, 275, 653, 426, 154, 509, 612, 677, 765, 703,
};
volatile short sorted_ok;
volatile unsigned short passes;

__attribute__((noipa)) static void insertion_sort(short *a, int n)
{
    for (int i = 1; i < n; i++) {
        short key = a[i];
        int j = i - 1;
        while (j >= 0 && a[j] > key) {
            a[j + 1] = a[j];
            j--;
        }
        a[j + 1] = key;
        passes++;
    }
}

__attribute__((noipa)) static short check_order(const short *a, int n)
{
    for (int i = 1; i < n; i++)
        if (a[i - 1] > a[i])
            return 0;
    return 1;
}

int main(void)
{
    insertion_sort(table, COUNT);
    sorted_ok = check_order(table, COUNT);
    return sorted_ok;
}
