// Replaced by the look-and-feel sources.
