// The game's classes join this library one file pair each.
