// The file and console input/output commands of the command language:
//   OPEN #n file mode   open slot n (1 to 8) for reading (r) or writing (w)
//   CLOSE #n, CLOSE *   close one slot, or every open slot
//   PUT #n !m           write string variable m as a line
//   GET #n !m           read a line into string variable m
//   EOF #n              fails (#STS -1) once a GET found the end of the file
//   CGET @m, @@m, !m, !!m   read a typed line into a variable
//   CPUT item [, item ...]  show variables (@m, !m, !BSYM) and quoted texts
// The five file commands set #STS to 0 or -1 (the dispatcher does it from
// their result); CGET and CPUT leave it alone. Every handler takes the
// argument text and returns 1, or 0 after its failure was shown.
#pragma once
#include <cstdint>

// file_commands.cpp
int16_t open_host_command(const char* text);
int16_t close_host_command(const char* text);
int16_t put_host_command(const char* text);
int16_t get_host_command(const char* text);
int16_t eof_host_command(const char* text);

// console_io_commands.cpp
int16_t cget_host_command(const char* text);
int16_t cput_host_command(const char* text);

// file_io_commands.cpp: puts the seven handlers into the host command table
// and has the file slots closed at Quit and at the end of the program.
void install_file_commands();
// Closes every slot (tests).
void reset_file_commands();
