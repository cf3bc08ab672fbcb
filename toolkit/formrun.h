// Running a form: the operator moves between the fields of the active
// window's newest form and edits them until the form is accepted (every
// working text goes to its caller's buffer) or cancelled with Esc (the
// buffers stay as they were). The form is freed either way.
//
// Keys: cursor keys, Home and End (twice: the field's last position) move;
// Tab, Shift-Tab, Enter, Up, Down, Ctrl-Home and Ctrl-End change fields,
// each after the field passes validation; Ins toggles insert mode; Del,
// Backspace, Ctrl-Backspace and Ctrl-T delete; Ctrl-Left and Ctrl-Right go
// by words; Ctrl-R restores the field, Ctrl-U blanks to its end, Ctrl-Y to
// the end of the form; Enter in the last field or Ctrl-Enter accepts.
#pragma once

// Outcome in tk.tk_error: TKERR_OK accepted, TKERR_ESCAPE cancelled,
// TKERR_NO_ACTIVE_WINDOW, TKERR_NO_FORM_BEGIN, or TKERR_NO_FIELDS (the form
// then stays begun). Waits for keys through key_get, so hot keys and the
// idle hook run meanwhile and the CPU rests.
void form_run();
