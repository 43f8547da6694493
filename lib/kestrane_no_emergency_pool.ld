/*
 * Linker script fragment for libkestrane.so, which carries its own copy of
 * the C++ runtime. That runtime's exception support makes an emergency
 * pool of some 70 KB when the library is loaded, for exceptions thrown
 * while the heap is exhausted, and keeps it for the life of the process.
 * The library throws one kind of exception, inside its tokenizers, and only
 * while the heap still serves; so the pool's constructor is left out, the
 * pool stays empty, and loading the library runs nothing and allocates
 * nothing. A throw that finds no heap at all ends the process, as it would
 * with the pool used up.
 */
SECTIONS
{
  /DISCARD/ : { *libstdc++.a:eh_alloc.o(.init_array .init_array.* .ctors .ctors.*) }
}
INSERT BEFORE .init_array;
