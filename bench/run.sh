#!/usr/bin/env bash
# Builds the benchmarks in release mode, generates the DFe data files they need (cached in bench-data/), runs every
# benchmark and prints one table: figure, size, tool, raw engine, ratio, target and whether the target was met
# ("-": a line without a target, which shows where another figure's floor lies).
#   bash bench/run.sh [--quick]     --quick skips the 1M-coupon year file
#   bash bench/run.sh --windows [--quick]
#                                   the same benchmarks cross-built for Windows and run under Wine on the same files,
#                                   the export pair in whole runs (fifteen rounds, then fifteen more right after the
#                                   first ones' thousands of connects); two tables, Linux and Wine, both measured in
#                                   this run. A Wine ratio is met within 0.05 of the Linux target.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=0
windows=0
for argument in "$@"; do
  case $argument in
  --quick) quick=1 ;;
  --windows) windows=1 ;;
  *) echo "usage: bench/run.sh [--quick] [--windows]" >&2 && exit 2 ;;
  esac
done
windows_build=$root/build-bench-windows
# The prefix is ours alone before any Wine command, the server killed on exit among them: other Wine servers on the
# machine are left alone.
((windows)) && export WINEPREFIX=$windows_build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

bash "$root/scripts/install-deps.sh"
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if ((windows)); then
  cmake --build "$build" --target bench_dfe bench_grid bench_export bench_startup -- --quiet
  # The toolkit and compiler of the Windows program, in a build folder of its own with the benchmarks on.
  EXPORTARDFE_WINDOWS_BUILD=$windows_build bash "$root/scripts/build-windows.sh" -DEXPORTARDFE_BENCH=ON >&2
  cmake --build "$windows_build" --target bench_dfe bench_grid bench_export bench_startup -- --quiet
else
  cmake --build "$build" --target bench_dfe bench_grid bench_export bench_export_link bench_startup -- --quiet
fi

data=$root/bench-data
mkdir -p "$data"
generate() { # file count first-day days xml-size
  if [[ ! -s $data/$1 ]]; then
    echo "Generating $1 ($2 coupons)..." >&2
    python3 "$root/tools/gen_bench_data.py" --out "$data/$1.tmp" --count "$2" --start "$3" --days "$4" \
      --xml-size "$5" --seed 7
    mv "$data/$1.tmp" "$data/$1"
  fi
}
generate export1k.sqlite 1000 2024-03-01 31 6000
generate month10k.sqlite 10000 2024-03-01 31 6000
generate month100k.sqlite 100000 2024-03-01 31 6000
((quick)) || generate year1m.sqlite 1000000 2024-01-01 366 500

export QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8
rows=$(mktemp)
wine_rows=$(mktemp)
trap 'rm -f "$rows" "$wine_rows"; for pid in ${standin:-} ${proxy:-}; do kill "$pid" 2>/dev/null; done
  ((windows)) && wineserver --kill 2>/dev/null; true' EXIT
# Runs one benchmark program, its result lines into $rows (the C runtime of the Windows programs ends them with CR LF).
run() { "$@" 2>>"$data/bench.log" | tr -d '\r' | grep '^ROW|' >>"$rows" || echo "failed: $*" >&2; }
# A Windows program under Wine, on the offscreen platform with the prefix's fonts, the faces a Windows PC has (Wine
# keeps the build machine's QT_ variables from Windows programs; given with WINE in front, they reach them). Its ratios
# are held to the Linux targets within 0.05.
under_wine() {
  WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='C:\windows\Fonts' EXPORTARDFE_BENCH_MARGIN=0.05 wine "$@"
}
same_path() { printf '%s\n' "$1"; }

# The SQL Server stand-in over a fresh database holding 3 x $1 sales documents for the export benchmarks.
start_standin() {
  python3 "$root/tools/gen_bench_data.py" --kvora-bench "$data/export-seed.json" --count "$1"
  rm -f "$data"/kvora-bench.sqlite* "$data/kvora-bench.log" "$data/port" "$data/proxy-port"
  PYTHONPATH="$root/tools" python3 -m tds_standin --db "$data/kvora-bench.sqlite" --port 0 --port-file "$data/port" \
    --seed "$data/export-seed.json" --log "$data/kvora-bench.log" --parent-pid $$ >/dev/null &
  standin=$!
  # Seeding 4,200 sales documents takes the stand-in a while (over 20 s on a loaded machine).
  for _ in $(seq 1200); do [[ -s $data/port ]] && break; sleep 0.1; done
  [[ -s $data/port ]] || echo "the SQL Server stand-in did not start" >&2
}
stop_standin() {
  kill ${proxy:-} "$standin"; wait ${proxy:-} "$standin" 2>/dev/null || true; proxy= standin=
  rm -f "$data"/kvora-bench.sqlite* "$data/kvora-bench.log" "$data/port" "$data/proxy-port"
}
print_table() { # rows-file title
  echo "$2"
  local format='%-48s %-5s %14s %14s %7s %13s %s\n'
  printf "$format" figure size tool "raw engine" ratio target verdict
  while IFS='|' read -r _ figure size tool raw ratio target verdict; do
    printf "$format" "$figure" "$size" "$tool" "$raw" "$ratio" "$target" "$verdict"
  done <"$1"
}
machine() {
  echo "Machine: $(nproc) cores, $(LC_ALL=C free -g | awk '/Mem:/{print $2}') GiB, $(uname -sr), load $(cut -d' ' \
    -f1-3 /proc/loadavg)"
}

# The DFe file, grid and start-up rows, by the programs in folder $1 with names ending in $2, each run by $3 (nothing
# or under_wine) and handed the data files as $4 names them.
file_rows() { # folder suffix runner path-converter
  local dfe=$1/bench_dfe$2 grid=$1/bench_grid$2 startup=$1/bench_startup$2 runner=$3 month10k month100k year1m
  month10k=$($4 "$data/month10k.sqlite")
  month100k=$($4 "$data/month100k.sqlite")
  ((quick)) || year1m=$($4 "$data/year1m.sqlite")
  run $runner "$dfe" filter "$month100k" 2024-03-01 2024-03-31 100k "filter, month file" 1.25
  if ((!quick)); then
    # A year-file scan takes up to half as long again from one round to the next on either side, on this machine as
    # the other guests of its host load it: fifteen rounds a side. In eight runs of fifteen, the medians of the first
    # seven rounds missed 1.05 three times, those of all fifteen once.
    run $runner "$dfe" filter "$year1m" 2024-12-01 2024-12-31 1M "filter, year file (last month)" 1.05 15
    run $runner "$dfe" filter "$year1m" 2025-06-01 2025-06-30 1M "filter, year file (empty period)" 1.05 15
    # Where the year-file floor lies: SQLite's own scan with the pragmas the tool must set, against the bare scan.
    run $runner "$dfe" pragmas "$year1m" 2024-12-01 2024-12-31 1M "raw scan with the tool's pragmas" 15
    run $runner "$dfe" pragmas "$year1m" 2025-06-01 2025-06-30 1M "raw empty scan, tool's pragmas" 15
  fi
  # The walk: the filter, then every row read as the grid shows it; warm (repeated in one process) and cold (the
  # first walk of fresh processes, median over them).
  run $runner "$dfe" walk "$month100k" 2024-03-01 2024-03-31 100k "walk, warm" 1.05 9
  run $runner "$dfe" coldwalk "$month100k" 2024-03-01 2024-03-31 100k 1.2 7
  run $runner "$dfe" memory "$month100k" 2024-03-01 2024-03-31 100k 6000 32
  run $runner "$grid" firstpage "$month100k" 2024-03-01 2024-03-31 100k
  run $runner "$grid" marking "$month100k" 2024-03-01 2024-03-31 100k
  run $runner "$grid" markall "$month100k" 2024-03-01 2024-03-31 100k

  # Growth with the rows listed: a period covering the whole file, filtered and walked, at 10k, 100k and 1M.
  run $runner "$dfe" walk "$month10k" 2024-03-01 2024-03-31 10k "growth: filter + walk" 1.1 9
  run $runner "$dfe" walk "$month100k" 2024-03-01 2024-03-31 100k "growth: filter + walk" 1.1 3
  # At 1M a process's walks run up to a third faster or slower than the next process's, on either side (1.50 to
  # 1.96 s for the tool's, 1.40 to 2.19 s for the raw engine's): the 1M walks take the medians of three rounds in
  # each of three fresh processes, the targeted one in each of five.
  ((quick)) || run $runner "$dfe" walk "$year1m" 2024-01-01 2024-12-31 1M "growth: filter + walk" 1.1 3 5
  # Where the walk's floor lies without the engine's own locking, which the raw side takes on every call and the
  # tool, whose connection belongs to one thread, opens without.
  run $runner "$dfe" walknomutex "$month100k" 2024-03-01 2024-03-31 100k "walk, raw without engine locking" 0 9
  ((quick)) || run $runner "$dfe" walknomutex "$year1m" 2024-01-01 2024-12-31 1M \
    "growth, raw without engine locking" 0 3 3
  # What the cells' texts cost: the same walk, the tool reading every cell without making its text.
  run $runner "$dfe" walkcells "$month100k" 2024-03-01 2024-03-31 100k "walk, cells read, no texts made" 0 9
  ((quick)) || run $runner "$dfe" walkcells "$year1m" 2024-01-01 2024-12-31 1M \
    "growth, cells read, no texts made" 0 3 3
  run $runner "$startup" compare 20
}

if ((windows)); then
  file_rows "$build/bench" "" "" same_path
  bash "$root/scripts/wine-prefix.sh" "$WINEPREFIX"
  # One Wine server for the runs, its background services started before the first run is timed. A server that an
  # earlier run of ours left in the prefix (it answers 2 then) serves as well.
  wineserver --persistent || (($? == 2))
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  start_standin 1000
  server="127.0.0.1,$(cat "$data/port")"
  dfe=$(winepath -w "$data/export1k.sqlite")
  # Each side stores the 1000 coupons in one run on one connection, as an operator's export does; fifteen rounds, each
  # side going first, second and third in five of them (the program deletes the notes before its run and after each
  # side's). Most of a run's time is the stand-in's CPU, which takes up to a third more or less for the same requests
  # from one run to the next: as in the other pairs, the medians of the sides' rounds are the figure the target is
  # held to, and each round's line shows the strays.
  rounds() { # label program dfe-file rows-file [runner]
    local round one
    one=$(mktemp)
    for round in $(seq 0 14); do
      ${5:-} "$2" "$server" kvora kvora KVORA "$3" 1000 1000 "$((round % 3))" 2>>"$data/bench.log" | tr -d '\r' |
        grep '^ROW|' | sed "s/^ROW|export/ROW|$1export/" >>"$one" || echo "failed: $1export" >&2
    done
    LC_ALL=C awk -F'|' -v OFS='|' '{ $7 = "-"; $8 = "-"; print }' "$one" >>"$4"
    # Per figure (against the held loop, against connect per coupon): the medians of the sides' rounds.
    LC_ALL=C awk -F'|' '
      function median(values, n,   i, j, swap) {
        for (i = 2; i <= n; i++)
          for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
            swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
          }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
      }
      !($2 in count) { order[++figures] = $2 }
      { n = ++count[$2]; tool[$2, n] = $4 + 0; raw[$2, n] = $5 + 0 }
      END {
        for (f = 1; f <= figures; f++) {
          name = order[f]; n = count[name]
          for (i = 1; i <= n; i++) { t[i] = tool[name, i]; r[i] = raw[name, i] }
          tm = median(t, n); rm = median(r, n)
          printf "ROW|%s, %d rounds, medians|1000|%.2f ms|%.2f ms|%.3f|<= 1.15|%s\n", name, n, tm, rm, tm / rm,
            tm / rm <= 1.15 ? "met" : "MISSED"
        }
      }' "$one" >>"$4"
    rm -f "$one"
  }
  # The export pair is held to its own target under Wine, without the margin of the other rows.
  rounds "" "$windows_build/bench/bench_export.exe" "$dfe" "$wine_rows" wine
  # The machine's TCP table now holds the thousands of connections that the connect-per-coupon loops closed.
  rounds "closed ones: " "$windows_build/bench/bench_export.exe" "$dfe" "$wine_rows" wine
  # What the held connection's watch costs a run: the system's connection table read by the tool, counted in a run
  # of its own with Wine's trace of those calls (the raw loops never read it).
  reads=$(WINEDEBUG=trace+iphlpapi wine "$windows_build/bench/bench_export.exe" "$server" kvora kvora KVORA "$dfe" 1000 \
    1000 2>&1 >/dev/null | grep -c 'trace:iphlpapi:Get[A-Za-z]*TcpTable\|trace:iphlpapi:GetTcp6Table' || true)
  rounds "" "$build/bench/bench_export" "$data/export1k.sqlite" "$rows"
  stop_standin
  linux_rows=$rows
  rows=$wine_rows
  file_rows "$windows_build/bench" .exe under_wine "winepath -w"
  machine
  print_table "$linux_rows" "Linux"
  echo
  print_table "$wine_rows" "Wine $(wine --version) (same files, same run; a ratio is met within 0.05 of its target)"
  echo "Connection table reads by the tool in a run of 1000 coupons under Wine: $reads"
  exit
fi

file_rows "$build/bench" "" "" same_path
# Export against the SQL Server stand-in: 1,000 documents for the tool and 1,000 for each plain ODBC loop; then, over
# a link that delays every reply by 20 ms (a proxy in front of the stand-in), two runs of 200 for the tool and the
# held loop.
start_standin 1400
run "$build/bench/bench_export" "127.0.0.1,$(cat "$data/port")" kvora kvora KVORA "$data/export1k.sqlite" 1000
python3 "$root/tools/delay_proxy.py" --target "127.0.0.1:$(cat "$data/port")" --delay-ms 20 \
  --port-file "$data/proxy-port" --parent-pid $$ >/dev/null &
proxy=$!
for _ in $(seq 100); do [[ -s $data/proxy-port ]] && break; sleep 0.1; done
run "$build/bench/bench_export_link" 20 "$data/kvora-bench.log" "127.0.0.1,$(cat "$data/proxy-port")" kvora kvora \
  KVORA "$data/export1k.sqlite" 200 1000
stop_standin

machine
print_table "$rows" "Linux"
