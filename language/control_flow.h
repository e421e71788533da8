// What the control-flow commands share.
#pragma once

// True while a batch file or macro runs; at the keyboard level shows
// "KEV : Command error." and gives false: there is no file to skip in or go
// back to.
bool command_file_level();
