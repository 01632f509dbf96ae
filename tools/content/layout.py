"""Layout files (*.csb): one JSON document each, a node tree and an optional timeline, as the
engine's layout loader reads them (docs/layout-format.md).

    root = node("Root", size=(640, 120), children=[
        node("Button_Red", "Button", picture="ui/button_red.png", position=(600, 60))])
    write(ctx, "Bar.csb", root, timeline(180, animations=[animation("idle", 0, 180)]))

Property names are the loader's ("position", "anchor", "size", "picture", "text", ...); tuples
become JSON lists. Timelines run at 60 frames per second.
"""

import json


def _plain(value):
    if isinstance(value, float) and value.is_integer():
        return int(value)
    if isinstance(value, tuple):
        return [_plain(v) for v in value]
    if isinstance(value, list):
        return [_plain(v) for v in value]
    if isinstance(value, dict):
        return {k: _plain(v) for k, v in value.items()}
    return value


def node(name, type="Node", children=(), **props):
    """One node; `type` as the loader names it (Node, Sprite, Label, ColorLayer, Widget,
    Button, Text, CharMapLabel, ImageView, LoadingBar, Panel, PageView)."""
    entry = {"name": name}
    if type != "Node":
        entry["type"] = type
    entry.update({key: _plain(value) for key, value in props.items() if value is not None})
    if children:
        entry["children"] = [child for child in children if child is not None]
    return entry


def animation(name, start, end):
    return {"name": name, "start": start, "end": end}


def track(node_path, prop, frames):
    """Key frames of one property of the node at `node_path` ("" for the timeline's node):
    (frame, value) or (frame, value, tween) with tween False to hold the value."""
    keys = []
    for frame in frames:
        key = {"frame": frame[0], "value": _plain(frame[1])}
        if len(frame) > 2:
            key["tween"] = frame[2]
        keys.append(key)
    return {"node": node_path, "property": prop, "frames": keys}


def event(frame, name, node_path=None):
    entry = {"frame": frame, "name": name}
    if node_path:
        entry["node"] = node_path
    return entry


def timeline(duration, animations=(), tracks=(), events=(), speed=None):
    entry = {"duration": duration}
    if speed is not None:
        entry["speed"] = speed
    if animations:
        entry["animations"] = list(animations)
    if tracks:
        entry["tracks"] = list(tracks)
    if events:
        entry["events"] = sorted(events, key=lambda e: e["frame"])
    return entry


def document(root, timeline_entry=None):
    doc = {"version": 1, "root": root}
    if timeline_entry is not None:
        doc["timeline"] = timeline_entry
    return doc


def _scalar(value):
    return not isinstance(value, (dict, list)) or (
        isinstance(value, list) and all(not isinstance(v, (dict, list)) for v in value))


def _dump(value, depth):
    """JSON with one node property or key frame per line (short values stay on one line)."""
    if _scalar(value):
        return json.dumps(value, ensure_ascii=False)
    if isinstance(value, dict) and all(_scalar(v) for v in value.values()):
        line = json.dumps(value, ensure_ascii=False)
        if len(line) <= 96:
            return line
    pad, inner = "  " * depth, "  " * (depth + 1)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + _dump(v, depth + 1) for v in value) + "\n" + pad + "]"
    items = (f"{inner}{json.dumps(k)}: {_dump(v, depth + 1)}" for k, v in value.items())
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def dumps(root, timeline_entry=None):
    return _dump(document(root, timeline_entry), 0) + "\n"


def write(ctx, name, root, timeline_entry=None):
    path = ctx.path(name)
    path.write_text(dumps(root, timeline_entry), encoding="utf-8")
    return path
