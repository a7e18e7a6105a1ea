// The last line of the module's glue. A glue cut off where one of its statements ends still
// parses and runs, without an error, and starts nothing; start.js takes a glue that ran without
// reaching this line for a damaged one.
Module["glueEnded"] = true;
