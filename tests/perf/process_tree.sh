# Readings over a program's whole process tree (its WebKit processes included), for
# run_figures.sh and run_benchmarks.sh. Source it from bash.

tree_pids() {  # every process below $1, $1 included
  local pids=("$1") i=0
  while ((i < ${#pids[@]})); do
    for child in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  echo "${pids[@]}"
}

sum_smaps() {  # field (Pss or Rss), root pid: KiB summed over the tree
  local total=0 kb
  for pid in $(tree_pids "$2"); do
    kb=$(awk -v f="$1:" '$1 == f { print $2 }' /proc/"$pid"/smaps_rollup 2>/dev/null)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}

process_memory() {  # root pid: one line per process of the tree: pid, name, Rss KiB, Pss KiB
  local pid name
  for pid in $(tree_pids "$1"); do
    name=$(cat /proc/"$pid"/comm 2>/dev/null) || continue
    awk -v pid="$pid" -v name="$name" '$1 == "Rss:" { rss = $2 } $1 == "Pss:" { pss = $2 }
      END { if (rss != "") printf "%s\t%s\t%s\t%s\n", pid, name, rss, pss }' \
      /proc/"$pid"/smaps_rollup 2>/dev/null
  done
}
