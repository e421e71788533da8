// Keeps the library non-empty while the debugger core is being filled in.
