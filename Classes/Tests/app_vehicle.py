#!/usr/bin/env python3
"""The vehicle sample drawn: after 300 frames (10 s by the sample's steady clock) the red car on
its four wheel colliders, which drove along the plane under motor torque for 2 s and then braked,
stands still past the line's second and third yellow markers, its black wheels (placed each frame
from the wheels' world poses) on the ground: the probes are its body, the wheels at ground level,
the ground just below a wheel, the sky, and the ground where the car stood at the start. The log
says when it braked and where it came to rest, past the third marker (x = 0). Each channel
within 2.
usage: app_vehicle.py APP DATA_DIR"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-vehicle-state-")
SKY = (49, 77, 121)
BODY = (173, 30, 21)
TIRE = (4, 4, 3)
PROBES = [
    ((590, 650), BODY, "the car's body"),
    ((503, 695), TIRE, "the near rear wheel at ground level"),
    ((675, 695), TIRE, "the near front wheel at ground level"),
    ((503, 710), (131, 138, 150), "the ground just below the rear wheel"),
    ((130, 650), (118, 124, 133), "the ground where the car started"),
    ((40, 40), SKY, "the sky"),
]

proc, rows = demo_servers.sample_screenshot("the vehicle sample's 300-frame run", APP, DATA, 300, STATE)
demo_servers.check_app_log("the 300-frame run", proc)
demo_servers.check_probes(rows, PROBES)
if proc.stdout.count("SampleVehicleDriver: Car brakes at x = ") != 1:
    fail("the car did not brake once:\n%s" % proc.stdout)
stopped = re.findall(r"SampleVehicleDriver: Car stopped at x = (-?[0-9.]+)", proc.stdout)
if len(stopped) != 1 or not 0.0 < float(stopped[0]) < 4.0:
    fail("the car did not come to rest once past the third marker:\n%s" % proc.stdout)
for message in ("must be finite", "Maximum number of wheels per actor", "Invalid configuration of vehicle substeps"):
    if message in proc.stdout:
        fail("a wheel reported %r:\n%s" % (message, proc.stdout))
print("app vehicle: %d probes passed, the car stopped at x = %s" % (len(PROBES), stopped[0]))
