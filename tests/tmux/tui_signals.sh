#!/usr/bin/env bash
# kelter tui and signals: a fatal one leaves the terminal as it was found; a
# stop gives the terminal back to the shell and fg takes it over again with
# the whole screen drawn, so typed lines still run (after SIGSTOP as well).
source "$(dirname "$0")/lib.sh"

start 80 30 "$KELTER tui"
wait_for ">"
[[ $(tty_modes) == "-icanon -echo" ]] || fail "not in raw mode: $(tty_modes)"
# Without job control (sh -c) a stop is dropped: the tui goes on as it was.
kill -TSTP "$(child_pid)"
sleep 0.3
keys '6+36' Enter
wait_for "> 6+36"
[[ $(tty_modes) == "-icanon -echo" && $(flag alternate_on) == 1 ]] || fail "a dropped stop changed the terminal"
kill -SEGV "$(child_pid)"
wait_for "EXITED rc=139"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is still hidden"
[[ $(flag mouse_any_flag) == 0 && $(flag mouse_sgr_flag) == 0 ]] || fail "mouse reporting left on"
[[ $(tty_modes) == "icanon echo" ]] || fail "raw mode left on: $(tty_modes)"
cleanup
sleep 0.5

start_shell 80 30
wait_for "$"
keys "$KELTER tui" Enter
wait_for ">"
keys 'PRNT(3, 3, "vor dem Halt", 0x1F)' Enter
wait_for "vor dem Halt"
pid=$(child_pid)
kill -TSTP "$pid"
wait_for "Stopped"
[[ $(flag alternate_on) == 0 ]] || fail "stopped, but still on the alternate screen"
[[ $(flag mouse_any_flag) == 0 ]] || fail "stopped, but mouse reporting on"
[[ $(tty_modes) == "icanon echo" ]] || fail "stopped, but the terminal is raw: $(tty_modes)"
keys fg Enter
wait_for "vor dem Halt"  # the screen drawn again from scratch
[[ $(flag alternate_on) == 1 ]] || fail "continued, but not on the alternate screen"
[[ $(flag mouse_sgr_flag) == 1 ]] || fail "continued, but no mouse reporting"
[[ $(tty_modes) == "-icanon -echo" ]] || fail "continued, but not raw: $(tty_modes)"
keys '1+41' Enter
wait_for "> 1+41"
wait_line "42"  # the typed line ran

# SIGSTOP reaches no handler; the shell sets its own modes meanwhile, and the
# continued program takes the terminal over again all the same.
kill -STOP "$pid"
for _ in $(seq 1 100); do
  [[ $(ps -o stat= -p "$pid") == T* ]] && break
  sleep 0.1
done
sleep 0.3  # the shell's own report of the stop
keys fg Enter
sleep 0.5
[[ $(tty_modes) == "-icanon -echo" ]] || fail "continued after SIGSTOP, but not raw: $(tty_modes)"
keys '2+40' Enter
wait_for "> 2+40"
keys C-d
wait_for "$ "
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen at the end"
echo ok
