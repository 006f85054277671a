#!/usr/bin/env bash
# Runs a command where a GlusterFS volume can live for a while and leave
# nothing behind: in a network namespace of its own, which has nothing but
# its loopback interface (127.0.0.1, and 198.18.9.1 as a brick host, since
# gluster refuses a loopback address there), and in a mount namespace of
# its own, where glusterd's working directory, /run/gluster and
# /var/log/glusterfs are folders of FOLDER. When the command ends, however
# it ends, every process left in the network namespace is stopped (they
# are all the command's), the mounts go with the mount namespace, and the
# network namespace is deleted.
#   in_namespaces.sh FOLDER COMMAND [ARGUMENT...]
set -euo pipefail
if [ ! -c /dev/fuse ]; then
  echo "cluster: this machine has no /dev/fuse, which the GlusterFS client needs"
  exit 1
fi
[ "$(id -u)" -eq 0 ] || { echo "cluster: needs root (glusterd, FUSE mounts, namespaces)"; exit 1; }
[ $# -ge 2 ] || { echo "usage: in_namespaces.sh FOLDER COMMAND [ARGUMENT...]"; exit 2; }
folder=$(mkdir -p "$1" && readlink -f "$1")
shift

ns=partcodec-cluster-$$
stop_all() {
  local pids
  for _ in $(seq 100); do
    pids=$(ip netns pids "$ns" 2>/dev/null || true)
    [ -z "$pids" ] && return 0
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    sleep 0.1
  done
  pids=$(ip netns pids "$ns" 2>/dev/null || true)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  sleep 0.5
}
cleanup() {
  stop_all
  ip netns del "$ns" 2>/dev/null || true
}
trap cleanup EXIT

rm -rf "$folder"/glusterd "$folder"/run "$folder"/log "$folder"/bricks
mkdir -p "$folder"/glusterd "$folder"/run "$folder"/log "$folder"/bricks
# The package's hooks and option groups, which glusterd reads from there.
cp -a /var/lib/glusterd/. "$folder/glusterd/"
mkdir -p /run/gluster /var/log/glusterfs

ip netns add "$ns"
ip -n "$ns" link set lo up
ip -n "$ns" addr add 198.18.9.1/32 dev lo

status=0
unshare --mount --propagation private bash -c '
  set -e
  folder=$1; ns=$2; shift 2
  mount --bind "$folder/glusterd" /var/lib/glusterd
  mount --bind "$folder/run" /run/gluster
  mount --bind "$folder/log" /var/log/glusterfs
  exec ip netns exec "$ns" "$@"' bash "$folder" "$ns" "$@" || status=$?
exit "$status"
