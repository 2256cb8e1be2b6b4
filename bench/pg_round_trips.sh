#!/bin/sh
# usage: bench/pg_round_trips.sh TAVRIN [PORT] [WINDOW] [JOB]
#
# What one window's opening costs in round trips to a PostgreSQL server. A
# private server (port PORT, default 55490) that logs every message it is sent
# gets the demo (`TAVRIN --create-server-demo`); then the program TAVRIN opens
# WINDOW (default frm考核统计) through `--screenshot … --choose WINDOW` as the
# launcher's session of the demo login JOB (default 1021), offscreen, and the
# script counts what the server was sent from the start to the picture:
#   round trips  each message the program waited for
#   PREPARE / EXECUTE / DEALLOCATE   the driver's prepared statements, one trip each
#   simple       other statements sent as text (BEGIN, SET, DDL, …)
#   extended     statements sent with their values apart, one trip each
#   prepared     statements prepared by name (a trip of their own)
# Run it with two builds of the program (before and after a change) to compare.
# The server stays up for the next run; `pg_ctl -D /tmp/pg-round-trips-PORT/data
# stop` (as postgres) ends it.
set -eu
TAVRIN=$(readlink -f "$1")
PORT=${2:-55490}
WINDOW=${3:-frm考核统计}
JOB=${4:-1021}
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
DIR=/tmp/pg-round-trips-$PORT
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

if ! as_pg "$PGBIN/pg_ctl" -D "$DIR/data" status >/dev/null 2>&1; then
  rm -rf "$DIR"; mkdir -p "$DIR"; [ "$(id -u)" = 0 ] && chown postgres "$DIR"
  as_pg "$PGBIN/initdb" -D "$DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
  as_pg "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/log" -w -o "-p $PORT -k $DIR -c listen_addresses=127.0.0.1 \
    -c timezone=UTC -c fsync=off -c log_min_duration_statement=0 -c log_line_prefix=" start >/dev/null
fi
PSQL="$PGBIN/psql -h 127.0.0.1 -p $PORT -U postgres -X -q"
$PSQL -c "DROP DATABASE IF EXISTS tavrin_trips" -c "CREATE DATABASE tavrin_trips" >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat >"$WORK/settings.ini" <<EOF
[DBConfig]
Driver=QPSQL
Svr=127.0.0.1:$PORT
UID=postgres
PWD=
DBname=tavrin_trips
EOF
export TAVRIN_SETTINGS="$WORK/settings.ini" QT_QPA_PLATFORM=offscreen TZ=${TZ:-Asia/Shanghai} HOME="$WORK"
"$TAVRIN" --create-server-demo >/dev/null

# The launcher's session of the login's first current post.
SESSION=$($PSQL -d tavrin_trips -At -F, -c "
  SELECT 员工档案.工号, 员工档案.姓名, 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,
         岗位信息new.岗位名称, 职能部门类别.部门类别代号, 职能部门类别.部门类别名称, 岗位类别.岗位类别编号, 岗位类别.岗位类别名称
  FROM 岗位员工new
  JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号
  JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号
  JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号
  JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号
  JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号
  WHERE 岗位员工new.员工代号 = '$JOB' AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL
  ORDER BY 岗位员工new.主要岗位 DESC LIMIT 1")

FROM=$(wc -l <"$DIR/log")
"$TAVRIN" --screenshot "$WORK/window.png" --choose "$WINDOW" "$SESSION" >/dev/null 2>&1
sleep 1
tail -n +"$((FROM + 1))" "$DIR/log" | grep '^LOG:  duration:' >"$WORK/sent" || true

count() { grep -c "$1" "$WORK/sent" || true; }
prepare=$(count ' statement: PREPARE ')
execute=$(count ' statement: EXECUTE ')
deallocate=$(count ' statement: DEALLOCATE ')
statements=$(count ' statement: ')
extended=$(count ' ms  execute ')
named=$(grep ' ms  parse ' "$WORK/sent" | grep -vc 'parse <unnamed>' || true)
echo "window $WINDOW, login $JOB ($(basename "$TAVRIN"))"
echo "round trips $((statements + extended + named))"
echo "PREPARE $prepare  EXECUTE $execute  DEALLOCATE $deallocate  simple $((statements - prepare - execute - deallocate))  extended $extended  prepared $named"
