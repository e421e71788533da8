// Keeps the library non-empty while the host-system layer is being filled in.
