// The event commands of the ICE command table:
//   EVENT [name] [field = value [value] ...]
//   EDELETE name | * | first +count | first last
//   ESHOW [/BREAK|/HISTORY|/PERFORMANCE|/TRIGGER|/SEQUENTIAL ...] [name | first +count | first last]
//   ESAVE [/qualifier ...] file [name | first +count | first last]
//   BREAK [name [= ON|OFF]] | [address [status] [count] [= ON|OFF]]
//   BREAK /RANGE start end|+length [status] [count] [= ON|OFF]
//   BREAK /MULTI first last [= ON|OFF]
//   TRIGGER [name [= ON|OFF]]
//   SCOPE [count | $]
//   COVERAGE [/PASS|/UNPASS] [/DETAIL] [name] | name = ON|OFF | /CLEAR
//   PERFORMANCE [/SHOW | /DISPLAY | [/SET] Start = name [ON|OFF] [End = name [ON|OFF]]]
#pragma once
#include <cstdint>

// Installs the handlers, and plugs the event subsystem into the run engine
// (temporary break events, the performance counters' restart), event
// programming (coverage units), LOAD (event file lines), the end of every
// symbol load (programming every event again) and the start-up of the board
// (the reset of the channels, the coverage units and the performance unit).
void install_event_commands();

// Back to the start-up state of the host side (tests): no channel or
// coverage unit in use, the coverage hooks empty.
void reset_event_commands();

int16_t event_command(int16_t count, char** words);
int16_t edelete_command(int16_t count, char** words);
int16_t eshow_command(int16_t count, char** words);
int16_t esave_command(int16_t count, char** words);
int16_t break_command(int16_t count, char** words);
int16_t trigger_command(int16_t count, char** words);
int16_t scope_command(int16_t count, char** words);
int16_t performance_command(int16_t count, char** words);
int16_t coverage_command(int16_t count, char** words);
