# shellcheck shell=bash disable=SC2034
# The longest input per fuzz target, shared by run.sh and long_run.sh (sourced by both).
# A catalog element is 885 bytes, tables and text files need room for several records or lines;
# a DOS name is at most 80 characters, so 256 leaves room for longer host names without walking
# thousands of path parts per input.
declare -A max_len=([dbase]=8192 [catalog]=9000 [printfile]=16384 [result]=16384
  [variant_list]=8192 [dospath]=256)
fuzz_targets=(dbase catalog jobfile colours numtext dospath printfile result parameters
  variant_list)
