// The lab's board: reads /api/board every refresh interval and draws it.
// Every value from the database goes into the page as text (textContent,
// attributes set one by one), never as markup.
"use strict";

const PRIORITIES = ["CRITICAL", "URGENT", "RUSH", "RETEST", "OTHER"];
const STATION_COLOURS = ["#4cd07d", "#8fc8ff", "#ffb020", "#ff8fd0", "#c9a6ff", "#ff7b72", "#e6e6e6"];
const SVG = "http://www.w3.org/2000/svg";

let refreshSeconds = 5;
let lastData = null;

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined && text !== null) node.textContent = String(text);
  if (className) node.className = className;
  return node;
}

function svgElement(tag, attributes, text) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  if (text !== undefined) node.textContent = String(text);
  return node;
}

function clock(iso) {
  if (!iso) return "";
  const time = new Date(iso);
  return time.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
}

function age(minutes) {
  if (minutes === null || minutes === undefined) return "";
  if (minutes < 60) return minutes + " min";
  if (minutes < 48 * 60) return Math.floor(minutes / 60) + " h " + (minutes % 60) + " min";
  return Math.floor(minutes / (24 * 60)) + " d";
}

function drawHolds(holds) {
  const body = document.querySelector("#holds tbody");
  body.replaceChildren();
  for (const hold of holds) {
    const row = element("tr", null, hold.stale ? "hold stale" : "hold");
    row.dataset.rack = hold.rack;
    row.append(element("td", hold.rack, "rack"));
    row.append(element("td", hold.test_groups.join(", "), "group"));
    row.append(element("td", hold.station, "station"));
    row.append(element("td", hold.holder || ("employee " + hold.holder_emp_num), "holder"));
    row.append(element("td", clock(hold.since) + " (" + age(hold.age_minutes) + ")", "since"));
    const progress = element("td", null, "progress");
    const bar = element("span", null, "bar");
    const fill = element("span");
    fill.style.width = (hold.filled > 0 ? Math.round((100 * hold.done) / hold.filled) : 0) + "%";
    bar.append(fill);
    progress.append(bar, document.createTextNode(hold.done + " of " + hold.filled));
    row.append(progress);
    body.append(row);
  }
  document.getElementById("holds_count").textContent = "(" + holds.length + ")";
  document.getElementById("holds_none").hidden = holds.length > 0;
}

function drawQueues(queues) {
  const body = document.querySelector("#queues tbody");
  body.replaceChildren();
  for (const queue of queues) {
    const row = element("tr", null, "queue");
    row.dataset.group = queue.test_group;
    row.append(element("td", queue.test_group, "group"));
    for (const priority of PRIORITIES) {
      const counts = queue.by_priority[priority];
      // An empty count is dimmed, so the counts that matter stand out.
      const cell = element("td", counts.racks + " / " + counts.samples,
                           "num p-" + priority.toLowerCase() + (counts.samples > 0 ? "" : " zero"));
      cell.dataset.priority = priority;
      row.append(cell);
    }
    const waiting = element("td", queue.waiting_racks + " / " + queue.waiting_samples, "num waiting");
    row.append(waiting);
    row.append(element("td", queue.held_racks, "num held"));
    row.append(element("td", age(queue.oldest_waiting_minutes), "oldest"));
    body.append(row);
  }
  document.getElementById("queues_none").hidden = queues.length > 0;
}

function drawFinished(rows) {
  const box = document.getElementById("finished");
  box.replaceChildren();
  const stations = [...new Set(rows.map((r) => r.station))].sort();
  // Drawn at the box's own size in pixels, its texts at the page's type
  // size, so they are as readable as the tables at every screen size.
  const type = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const width = Math.max(20 * type, box.clientWidth), total = Math.max(8 * type, box.clientHeight);
  const height = total - 1.6 * type, left = 2.5 * type, bottom = 1.6 * type, top = 0.4 * type;
  const hours = 24, slot = (width - left - 10) / hours;
  let peak = 1;
  const byHour = new Map();
  for (const r of rows) {
    const list = byHour.get(r.hour) || [];
    list.push(r);
    byHour.set(r.hour, list);
    peak = Math.max(peak, list.reduce((sum, x) => sum + x.racks, 0));
  }
  const svg = svgElement("svg", { viewBox: "0 0 " + width + " " + total, role: "img" });
  svg.append(svgElement("title", {}, "Racks finished today, per hour and bench type"));
  const scale = (height - bottom - top) / peak;
  svg.append(svgElement("line", { x1: left, y1: height - bottom, x2: width - 10, y2: height - bottom, class: "axis" }));
  for (let hour = 0; hour < hours; hour += 2)
    svg.append(svgElement("text", { x: left + hour * slot + slot / 2, y: height - 0.3 * type, "text-anchor": "middle" },
                          hour));
  svg.append(svgElement("text", { x: 4, y: top + type }, peak));
  for (const [hour, list] of byHour) {
    let y = height - bottom;
    for (const r of list) {
      const h = r.racks * scale;
      y -= h;
      const colour = STATION_COLOURS[stations.indexOf(r.station) % STATION_COLOURS.length];
      const bar = svgElement("rect", { x: left + hour * slot + 2, y: y, width: slot - 4, height: h, fill: colour });
      bar.append(svgElement("title", {}, r.station + " " + hour + ":00 " + r.racks));
      svg.append(bar);
    }
  }
  stations.forEach((station, i) => {
    const x = left + i * 8 * type;
    svg.append(svgElement("rect", { x: x, y: height + 0.4 * type, width: type, height: type,
                                    fill: STATION_COLOURS[i % STATION_COLOURS.length] }));
    svg.append(svgElement("text", { x: x + 1.4 * type, y: height + 1.25 * type }, station));
  });
  if (rows.length === 0)
    svg.append(svgElement("text", { x: left + type, y: (height - bottom) / 2 }, "No rack finished yet today."));
  box.append(svg);
}

function showStatus(reachable, reason, dataTime) {
  const status = document.getElementById("status");
  status.className = reachable ? "live" : "unreachable";
  document.getElementById("status_mark").textContent = reachable ? "Live" : "Database unreachable";
  document.getElementById("data_time").textContent = dataTime ? "data of " + clock(dataTime) : "no data yet";
  document.getElementById("status_reason").textContent = reachable ? "" : reason || "";
  document.getElementById("board").classList.toggle("stale-data", !reachable);
}

function draw(data) {
  refreshSeconds = Math.max(1, data.refresh_seconds || refreshSeconds);
  document.getElementById("lab").textContent = data.lab_code;
  if (data.data_time) {
    drawHolds(data.holds);
    drawQueues(data.queues);
    drawFinished(data.finished_today);
    lastData = data;
  }
  showStatus(data.reachable, data.error, data.data_time);
}

async function refresh() {
  try {
    const answer = await fetch("/api/board", { cache: "no-store" });
    if (!answer.ok) throw new Error("the board answered " + answer.status);
    draw(await answer.json());
  } catch (error) {
    // The board itself cannot be reached: the last data stays, greyed.
    showStatus(false, "The board cannot be reached: " + error.message, lastData && lastData.data_time);
  }
  setTimeout(refresh, refreshSeconds * 1000);
}

document.addEventListener("DOMContentLoaded", refresh);
window.addEventListener("resize", () => lastData && drawFinished(lastData.finished_today));
