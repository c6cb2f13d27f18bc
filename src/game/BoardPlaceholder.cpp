// The board's sources replace this file.
