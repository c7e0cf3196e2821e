// The library's version as an ELF note (owner "sumario-inventario", type 1,
// the version as text), which sumario_inventario_loaded_version() of the
// public header finds in the loaded library without an export of its own.
#include <sumario_inventario_version.h>

__asm__(".pushsection .note.sumario-inventario,\"a\",@note\n"
        ".balign 4\n"
        ".long 2f - 1f\n"
        ".long 4f - 3f\n"
        ".long 1\n"
        "1: .asciz \"" SUMARIO_INVENTARIO_NOTE_OWNER "\"\n"
        "2: .balign 4\n"
        "3: .asciz \"" SUMARIO_INVENTARIO_VERSION "\"\n"
        "4: .balign 4\n"
        ".popsection\n");
