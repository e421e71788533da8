// The settings forms of HISTORY: the assignments (HISTORY Length = 100
// Freeze = ON ...), the seven-prompt dialogue, /SHOW and /SIZE.
#pragma once
#include <cstdint>

// The recording options as one record, read from and written to the board
// together.
struct HistorySettings {
  bool autostart = true;
  bool post = false;
  bool length_on = false;
  uint16_t length = 0;  // as typed; 0 = never given
  bool multi = true;
  bool freeze = false;
  bool brk = false;
};

HistorySettings read_history_settings();
// Writes all six hardware settings: Autostart, Post, Length, Multi,
// Freeze, Break.
void write_history_settings(const HistorySettings& settings);

// The assignment groups in words[0..count). Prints its errors; nothing is
// changed unless every group is right.
int16_t history_assignments(int16_t count, char** words);
// The dialogue: Start, End, Auto Start, Length, Multi, Freeze, Break.
int16_t history_dialogue();
// /SHOW and /SIZE.
int16_t history_show();
int16_t history_size();
