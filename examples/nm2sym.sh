#!/bin/sh
# nm2sym.sh ELF: prints the symbols of an ELF program as symbol lines for
# mkload and LOAD.
#
# Each source file becomes a module ("$$ name" line, the file name without
# its extension, other characters than letters, digits, "_", "#" and "$"
# replaced by "_"); its symbols follow as name/value pairs, four to a line, each
# line starting with a blank. Where the program carries line information
# (compiled or assembled with -g), the first address of each source line is
# added as a line-number label LL<line>, which mkload turns into the
# debugger's #<line> symbols. Symbols with no source file come first, before
# any module line. Weak defaults and the linker's own __ names are left out.
set -eu
elf=${1:?usage: nm2sym.sh program.elf}
CROSS=${CROSS:-m68k-linux-gnu-}
NM=${NM:-${CROSS}nm}
OBJDUMP=${OBJDUMP:-${CROSS}objdump}

{
    "$NM" -l -n --defined-only "$elf"
    echo "@@ line table"
    "$OBJDUMP" --dwarf=decodedline "$elf"
} | awk '
function hex8(h) {
    sub(/^0x/, "", h)
    h = toupper(h)
    while (length(h) < 8) h = "0" h
    return "$" h
}
function module_of(path,    m) {
    m = path
    sub(/:[0-9]+$/, "", m)
    sub(/.*\//, "", m)
    sub(/\.[^.]*$/, "", m)
    # The debugger reads a module name as letters, digits, "_", "#" and "$".
    gsub(/[^A-Za-z0-9_#$]/, "_", m)
    return m
}
function add(module, name, value) {
    if (!(module in seen_module)) {
        seen_module[module] = 1
        order[++modules] = module
    }
    n = ++count[module]
    entry[module, n] = name " " value
}
/^@@ line table/ { in_lines = 1; next }
!in_lines {
    # address type name [file:line]
    if (NF < 3) next
    type = $2
    if (type ~ /^[wWvV]$/ || $3 ~ /^__/) next
    module = NF >= 4 ? module_of($4) : ""
    add(module, $3, hex8($1))
    next
}
in_lines && NF >= 4 && $2 ~ /^[0-9]+$/ && $3 ~ /^0x[0-9a-fA-F]+$/ && $NF == "x" {
    module = module_of($1)
    key_line = module SUBSEP $2
    key_addr = module SUBSEP $3
    if ((key_line in line_done) || (key_addr in addr_done)) next
    line_done[key_line] = 1
    addr_done[key_addr] = 1
    add(module, "LL" $2, hex8($3))
}
END {
    # Symbols without a module first, then one block per module.
    for (pass = 0; pass <= modules; pass++) {
        module = pass == 0 ? "" : order[pass]
        if (pass > 0 && module == "") continue
        if (!(module in count)) continue
        if (module != "") print "$$ " module
        line = ""
        for (i = 1; i <= count[module]; i++) {
            line = line " " entry[module, i]
            if (i % 4 == 0 || i == count[module]) { print line; line = "" }
        }
    }
}'
