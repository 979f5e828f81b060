"""What the network samples' road scripts share: a state folder for every process of the road,
the input script that presses a key at frame 5, the app's screenshot ladder (one every 30
frames), the app and net-peer processes whose lines the script follows in the order they come,
the wait for the ladder's screenshot after an event, and the end of every process the road
started. A process that ends before the script stops it fails the road with what every process
printed; every wait is on a line a process prints, and frames are only the runs' hang guard.
The samples' roads hold the host's lock on their fixed port while their processes run."""
import fcntl
import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import threading

import demo_servers
from demo_servers import fail

# The app keeps a screenshot every LADDER frames; the first one at least SETTLE frames after an
# event is the one read, so that what the event started has been drawn.
LADDER, SETTLE = 30, 10
# The frames of a process that runs until the road ends it.
UNTIL_STOPPED = 100000000
# The port every network sample's manager binds. CTest's resource lock keeps one pass's entries
# apart; a lock file of the host keeps apart the roads of every pass and every run by hand, which
# would otherwise find the port taken by another road's host or server and end at once.
SAMPLE_PORT = 7777
PORT_LOCK = os.path.join(tempfile.gettempdir(), "orvane-port-%d.lock" % SAMPLE_PORT)
# What the samples' player behaviour logs of each player it sees.
PLAYER_LINE = re.compile(r"net-sample: player netId=(\d+) local=([01]) frame=(\d+)")
SCREENSHOT = "screenshot: "


def light(pixel):
    """The controls' and the HUD's light text."""
    return min(pixel[:3]) > 180


class NetRoad:
    """The processes of one network road: the app (app, on data) and its peers, followed on one
    queue. name names the state folder; out, when given, keeps the screenshots read; a process
    the app starts without frames runs last_frame frames."""

    def __init__(self, name, app, data, out=None, net_peer=None, last_frame=6000, sample_port=False):
        self.app_path, self.data, self.out, self.net_peer_path = app, data, out, net_peer
        self.sample_port, self.port_lock = sample_port, None
        self.state = demo_servers.own_state("orvane-%s-state-" % name)
        self.guard = demo_servers.hang_guard()
        self.last_frame = last_frame
        self.width, self.height, self.scale = demo_servers.SAMPLE_SIZE
        self.events = queue.Queue()
        self.procs, self.output, self.stopped = {}, {}, set()

    def __enter__(self):
        if self.sample_port:
            self.port_lock = hold_port_lock(self.guard)
        return self

    def __exit__(self, *exc):
        for tag in list(self.procs):
            self.stop(tag)
        # Every process that bound the port has ended (stop waits for it): the next road may bind it.
        if self.port_lock is not None:
            self.port_lock.close()
            self.port_lock = None
        return False

    def press(self, key, more=""):
        """An input script that presses the key (a letter) at frame 5 and lets it go at frame 6,
        then the lines of more; its path."""
        path = os.path.join(self.state, "input.txt")
        with open(path, "w") as keys:
            keys.write("5 keydown %d\n6 keyup %d\n%s" % (ord(key), ord(key), more))
        return path

    def ladder(self, folder="shots"):
        """A new folder of the state folder and the app's options that keep a screenshot there
        every LADDER frames up to the last frame."""
        shots = os.path.join(self.state, folder)
        os.makedirs(shots)
        frames = range(LADDER, self.last_frame + 1, LADDER)
        return shots, demo_servers.moment_args(shots, [(frame, str(frame)) for frame in frames])

    def start(self, tag, args):
        """A process whose lines, standard output and error together, are followed under tag."""
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.procs[tag], self.output[tag] = proc, []
        threading.Thread(target=demo_servers.follow_lines, args=(proc, self.events, tag), daemon=True).start()
        return proc

    def start_app(self, tag="app", options=(), data=None, frames=None):
        """The app on the sample's pack (or data) at the samples' phone size, given the options."""
        return self.start(tag, [self.app_path, "--data", data or self.data, "--frames", str(frames or self.last_frame),
                                "--screen", "%dx%d@%d" % (self.width, self.height, self.scale)] + list(options))

    def start_peer(self, tag, role, scenario, options=()):
        """A headless net-peer of the scenario in the role, on the samples' port of 127.0.0.1."""
        return self.start(tag, [self.net_peer_path, "--role", role, "--address", "127.0.0.1", "--port",
                                str(SAMPLE_PORT), "--scenario", scenario] + list(options)
                          + ["--frames", str(UNTIL_STOPPED)])

    def stop(self, tag):
        """Ends the process; what it prints from now on, and its end, are passed over."""
        self.stopped.add(tag)
        proc = self.procs[tag]
        if proc.poll() is None:
            proc.kill()
            proc.wait()

    def lines(self, what):
        """Every line of the processes not stopped, as (tag, line) in the order they come; what
        names the wait in a hang. A process that ends before it is stopped fails the road."""
        while True:
            tag, line = demo_servers.next_event(self.events, what, self.guard)
            if tag in self.stopped:
                continue
            if line is None:
                fail("the %s ended early; %s" % (tag, "\n".join("%s output:\n%s" % (each, "\n".join(lines))
                                                                  for each, lines in self.output.items())))
            self.output[tag].append(line)
            yield tag, line

    def app_hosts(self, scenario, options, what):
        """lines(what) of the app, given the options, as the host of the samples' port, and of a
        net-peer client of the scenario (tag "client") started once the app's server listens."""
        self.start_app(options=options)
        for tag, line in self.lines(what):
            if tag == "app" and "client" not in self.procs and "Simple server listening on %d" % SAMPLE_PORT in line:
                self.start_peer("client", "client", scenario)
            yield tag, line

    def app_joins(self, scenario, peer_options, options, what):
        """lines(what) of a net-peer host of the scenario (tag "host"), given peer_options, and of
        the app, given the options, started once the host listens."""
        self.start_peer("host", "host", scenario, peer_options)
        for tag, line in self.lines(what):
            if tag == "host" and "app" not in self.procs and line.startswith('{"event":"listen"'):
                self.start_app(options=options)
            yield tag, line

    def said(self, tag):
        """The JSON events net-peer printed under tag."""
        return [line for line in self.output[tag] if line.startswith("{")]

    def shot_after(self, frame, what):
        """The first frame of the ladder at least SETTLE frames after frame; what came at frame
        too late for the ladder fails the road."""
        wanted = (frame + SETTLE + LADDER - 1) // LADDER * LADDER
        if wanted > self.last_frame:
            fail("%s at frame %d, too late for the screenshots" % (what, frame))
        return wanted

    @staticmethod
    def written(line, shots, frame=None):
        """The screenshot in the folder shots (the one of that frame of its ladder, when given)
        that a line of the app says it wrote, or None."""
        if not line.startswith(SCREENSHOT):
            return None
        shot = line[len(SCREENSHOT):].split(" (")[0]
        if os.path.dirname(shot) != shots or (frame is not None and shot != os.path.join(shots, "%d.png" % frame)):
            return None
        return shot

    def read(self, name, shot):
        """The rows of a screenshot the app wrote (kept in out as name.png)."""
        return demo_servers.read_screenshot(name, shot, (self.width * self.scale, self.height * self.scale),
                                            self.out, "")


def hold_port_lock(guard):
    """The host's lock on SAMPLE_PORT, taken once the road holding it ends (its open file; closing
    it, or the script's end however it comes, lets the lock go). A wait past the hang guard is a
    hang."""
    lock = open(PORT_LOCK, "a")

    def waited(*_):
        demo_servers.hang("the wait for the lock of port %d (%s), which another road holds," % (SAMPLE_PORT, PORT_LOCK),
                          guard)

    previous = signal.signal(signal.SIGALRM, waited)
    signal.alarm(max(1, int(guard)))
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)
    return lock


def peer_road(name, last_frame=6000):
    """The road of a script whose arguments are APP DATA_DIR NET_PEER [OUT_DIR], on the samples' port."""
    app, data, net_peer = sys.argv[1], sys.argv[2], sys.argv[3]
    return NetRoad(name, app, data, sys.argv[4] if len(sys.argv) > 4 else None, net_peer, last_frame,
                   sample_port=True)


def drawn(rows, boxes):
    """Each (what, box, test) of boxes has at least 20 pixels that pass the test in the box."""
    for what, box, test in boxes:
        if demo_servers.count(rows, box, test)[0] < 20:
            fail("%s is not drawn in %s" % (what, box))


def no_refusal(road, tag, what, marks=("refused",)):
    """No line the process under tag printed holds one of the marks of a refused step (what
    names the step in the failure)."""
    refused = [line for line in road.output[tag] if any(mark in line for mark in marks)]
    if refused:
        fail("the %s refused %s: %s" % (tag, what, refused))
