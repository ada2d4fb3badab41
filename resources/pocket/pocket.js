// The pocket page: the library's machines and halls, a day at the hall played on the phone,
// and the days taken home as CSV for the journal. Nothing is fetched and nothing is sent: the
// data is in this file, the days stay in this browser's storage until they are exported.
//
// Every figure follows the program's own formulas in the same order of operations, from the
// constants the program wrote into the page, so the page and the program agree to rounding.
"use strict";

(function () {
  const Data = JSON.parse(document.getElementById("pocket-data").textContent);
  const StoreKey = "tessaryn.pocket";
  const $ = (id) => document.getElementById(id);

  // ---- The interval model: the exact (Garwood) 95 % interval of a Poisson count ----

  const Tiny = 1e-300;
  const Epsilon = 1e-15;

  // log Γ(x) for x > 0: Stirling's series from 10 up, the recurrence below it.
  function LogGamma(x) {
    let shift = 0;
    while (x < 10) {
      shift += Math.log(x);
      x += 1;
    }
    const r = 1 / x;
    const r2 = r * r;
    const series =
      r * (1 / 12 + r2 * (-1 / 360 + r2 * (1 / 1260 + r2 * (-1 / 1680 + r2 * (1 / 1188 +
        r2 * (-691 / 360360 + r2 * (1 / 156)))))));
    return (x - 0.5) * Math.log(x) - x + 0.9189385332046728 + series - shift;
  }

  function LowerSeries(a, x) {
    let term = 1 / a;
    let sum = term;
    for (let n = 1; n < 100000; ++n) {
      term *= x / (a + n);
      sum += term;
      if (Math.abs(term) < Math.abs(sum) * Epsilon) break;
    }
    return sum * Math.exp(-x + a * Math.log(x) - LogGamma(a));
  }

  function UpperFraction(a, x) {
    let b = x + 1 - a;
    let c = 1 / Tiny;
    let d = 1 / b;
    let h = d;
    for (let i = 1; i < 100000; ++i) {
      const an = -i * (i - a);
      b += 2;
      d = an * d + b;
      if (Math.abs(d) < Tiny) d = Tiny;
      c = b + an / c;
      if (Math.abs(c) < Tiny) c = Tiny;
      d = 1 / d;
      const step = d * c;
      h *= step;
      if (Math.abs(step - 1) < Epsilon) break;
    }
    return Math.exp(-x + a * Math.log(x) - LogGamma(a)) * h;
  }

  // P(a, x), the regularized lower incomplete gamma function.
  function GammaP(a, x) {
    if (!(x > 0)) return 0;
    if (x < a + 1) return LowerSeries(a, x);
    return 1 - UpperFraction(a, x);
  }

  function NormalQuantile(p) {
    const a = [-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
      1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00];
    const b = [-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
      6.680131188771972e+01, -1.328068155288572e+01];
    const c = [-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
      -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00];
    const d = [7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
      3.754408661907416e+00];
    const low = 0.02425;
    if (p < low) {
      const q = Math.sqrt(-2 * Math.log(p));
      return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    if (p > 1 - low) return -NormalQuantile(1 - p);
    const q = p - 0.5;
    const r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
      (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }

  function GammaDensity(a, x) {
    return Math.exp((a - 1) * Math.log(x) - x - LogGamma(a));
  }

  // The p-quantile of Gamma(shape): a safeguarded Newton search from Wilson-Hilferty.
  function GammaQuantile(shape, p) {
    const z = NormalQuantile(p);
    const k = 1 / (9 * shape);
    let x = shape * Math.pow(1 - k + z * Math.sqrt(k), 3);
    if (!(x > 0)) x = Math.pow(p * Math.exp(LogGamma(shape + 1)), 1 / shape);
    let low = 0;
    let high = Infinity;
    for (let i = 0; i < 200; ++i) {
      const f = GammaP(shape, x) - p;
      if (f < 0) low = x; else high = x;
      const density = GammaDensity(shape, x);
      let next = density > 0 ? x - f / density : x;
      if (!(next > low && next < high)) next = high === Infinity ? 2 * x + 1 : (low + high) / 2;
      if (Math.abs(next - x) <= 1e-14 * x) return next;
      x = next;
    }
    return x;
  }

  const IntervalCache = new Map();
  function CountInterval(count) {
    let known = IntervalCache.get(count);
    if (!known) {
      known = { low: count > 0 ? GammaQuantile(count, 0.025) : 0, high: GammaQuantile(count + 1, 0.975) };
      IntervalCache.set(count, known);
    }
    return known;
  }

  // ---- The theory of one machine under one hall ----

  // The money a session is judged by: a classic machine keeps the classic model (the set's
  // Rate, 250 balls and 4 yen a ball), a sheet the hall's rules.
  // A replayed saved ball (貯玉再プレイ) costs what it would fetch, plus the hall's fee.
  function Money(machine, hall) {
    const rate = machine.kind === "classic" ? hall.rate : hall.exchange;
    const saved = rate * (1 + hall.replay_fee / 100);
    if (machine.kind === "classic") return { lend: 250, price: 4, rate, saved };
    return { lend: hall.lend, price: 1000 / hall.lend, rate, saved };
  }

  // Spins without support in one hour at s spins per 1000 yen, or null where there is none.
  function SpinsPerHour(machine, money, s) {
    if (!(s > 0) || !isFinite(s)) return null;
    if (machine.kind === "classic") {
      if (machine.jps === null || machine.jps === undefined) return null;
      let t1 = 0.6 * (250 / s + machine.sidou);
      if (t1 < 9) t1 = 9;
      t1 = t1 + 1;
      const secondsPerSpin = machine.jps + t1;
      const spins = 3600 / secondsPerSpin;
      if (!(secondsPerSpin > 0) || !isFinite(spins) || spins >= 2147483647) return null;
      return Math.trunc(spins);
    }
    const t1 = Math.max(9, 0.6 * (money.lend / s + machine.heso)) + 1;
    const seconds = machine.cycle_spins * t1 + machine.support_seconds + machine.ball_seconds;
    return 3600 * machine.cycle_spins / seconds;
  }

  // NetPerSpin (回転単価) at s spins per 1000 yen, held share m and share r of the bought balls
  // that were replayed saved balls; null without a result. The classic model knows no replay.
  function NetPerSpin(machine, hallFigures, money, s, m, r) {
    if (machine.kind === "classic" || !(r > 0)) return NetPerSpinAt(machine, hallFigures, money, s, m, money.price);
    const bought = NetPerSpinAt(machine, hallFigures, money, s, m, money.price);
    const saved = NetPerSpinAt(machine, hallFigures, money, s, m, money.saved);
    return bought === null ? null : (1 - r) * bought + r * saved;
  }

  function NetPerSpinAt(machine, hallFigures, money, s, m, price) {
    if (!hallFigures || hallFigures.vps === undefined) return null;
    if (!(s > 0) || !isFinite(s)) return null;
    if (machine.kind === "classic") {
      // The classic theory values a spin only where the spins per hour have a result.
      if (SpinsPerHour(machine, money, s) === null) return null;
      const costPerBall = (1 - m) * 4 + money.rate * m;
      const costPerSpin = (250 / s) * costPerBall;
      return hallFigures.vps - costPerSpin;
    }
    const costPerBall = (1 - m) * price + m * money.rate;
    const costPerSpin = (money.lend / s) * costPerBall;
    return hallFigures.vps - costPerSpin;
  }

  // The border at held share m and replayed share r: the s at which NetPerSpin is 0.
  function Border(machine, hallFigures, money, m, r) {
    if (!hallFigures || !(hallFigures.vps > 0)) return null;
    const price = machine.kind === "classic" ? money.price : (1 - r) * money.price + r * money.saved;
    const costPerBall = (1 - m) * price + m * money.rate;
    return money.lend * costPerBall / hallFigures.vps;
  }

  function Ceiling(machine) {
    return machine.kind === "sheet" && machine.ceiling ? machine.ceiling : null;
  }

  // The value of the rest of the cycle from count c beyond what NetPerSpin gives its spins:
  // h(c) = V(c) − NetPerSpin × N(c) = balls out(c) × Rate − N(c) × ValuePerSpin.
  function RestOfCycle(machine, hallFigures, money, c) {
    const ceiling = Ceiling(machine);
    if (!ceiling || !(c >= 0) || c >= ceiling.spins) return 0;
    return ceiling.balls[c] * money.rate - ceiling.n[c] * hallFigures.vps;
  }

  // V(c): the yen of sitting down at count c and playing to the end of the cycle.
  function SittingValue(machine, money, c, s) {
    const ceiling = Ceiling(machine);
    const costPerSpin = (money.lend / s) * money.price;
    return ceiling.balls[c] * money.rate - ceiling.n[c] * costPerSpin;
  }

  // ---- A session: its taps, and the figures they give ----

  function Totals(session) {
    const t = { cash: 0, cashSpins: 0, heldSpins: 0, heldBalls: 0, savedBalls: 0, jackpots: 0, counter: session.startCount };
    for (const e of session.log) {
      const spins = (n) => { if (e.mode === "held") t.heldSpins += n; else t.cashSpins += n; };
      if (e.t === "cash") t.cash += 1000;
      else if (e.t === "held") t.heldBalls += e.balls;
      else if (e.t === "saved") t.savedBalls += e.balls;
      else if (e.t === "read") { spins(e.to - t.counter); t.counter = e.to; }
      else if (e.t === "add") { spins(e.n); t.counter += e.n; }
      else if (e.t === "jackpot") {
        if (e.at !== null && e.at >= t.counter) { spins(e.at - t.counter); }
        t.jackpots += 1;
        t.counter = 0;
      }
    }
    return t;
  }

  function ClockMinutes(text) {
    const m = /^(\d\d):(\d\d)$/.exec(text || "");
    if (!m) return -1;
    const h = Number(m[1]), min = Number(m[2]);
    if (h > 24 || min > 59 || (h === 24 && min > 0)) return -1;
    return h * 60 + min;
  }

  // The journal's figures of a session, as it will compute them once imported.
  function Figures(session, t, ballsOut, endCount) {
    const machine = session.machine;
    const hall = session.hall;
    const hf = machine.halls[0];
    const money = Money(machine, hall);
    const f = { hours: 0, result: 0, rate: null, low: null, high: null, held: 0, work: null,
      workLow: null, workHigh: null, luck: null, wage: null, border: null, above: null, problem: "" };
    const start = ClockMinutes(session.start), end = ClockMinutes(session.end);
    if (start >= 0 && end > start) f.hours = (end - start) / 60;
    const spins = t.cashSpins + t.heldSpins;
    f.held = spins > 0 ? t.heldSpins / spins : 0;
    f.result = ballsOut * money.rate - t.cash - t.savedBalls * money.saved;
    if (hf.problem) { f.problem = hf.problem; return f; }

    // Bought balls come from cash and from replayed saved balls, LEND of them for 1000 yen. With
    // the held balls counted, every spin counts over every ball; else the bought spins.
    const bought = t.cash / 1000 + t.savedBalls / money.lend;
    const thousands = t.heldBalls > 0 ? bought + t.heldBalls / money.lend : bought;
    const count = t.heldBalls > 0 ? spins : t.cashSpins;
    const r = bought > 0 ? t.savedBalls / (bought * money.lend) : 0;
    let s, sLow, sHigh;
    if (thousands > 0) {
      const interval = CountInterval(count);
      s = count / thousands;
      sLow = interval.low / thousands;
      sHigh = interval.high / thousands;
      f.rate = s; f.low = sLow; f.high = sHigh;
    } else {
      s = sLow = sHigh = hall.sennen;
    }
    f.border = Border(machine, hf, money, f.held, r);
    if (thousands > 0 && f.border !== null)
      f.above = 1 - GammaP(count + 1, f.border * thousands);
    const sph = SpinsPerHour(machine, money, s);
    const net = NetPerSpin(machine, hf, money, s, f.held, r);
    if (net !== null && sph !== null) f.wage = net * sph;
    const rest = RestOfCycle(machine, hf, money, session.startCount) -
      RestOfCycle(machine, hf, money, endCount);
    if (spins === 0 && rest === 0) { f.work = 0; f.workLow = 0; f.workHigh = 0; f.luck = f.result; return f; }
    if (!(sLow > 0)) { f.problem = "現金で打った回転数が0のため仕事量を計算できません"; return f; }
    const netLow = NetPerSpin(machine, hf, money, sLow, f.held, r);
    const netHigh = NetPerSpin(machine, hf, money, sHigh, f.held, r);
    if (net === null || netLow === null || netHigh === null) {
      f.problem = "この台とホールでは仕事量を計算できません";
      return f;
    }
    f.work = net * spins + rest;
    f.workLow = netLow * spins + rest;
    f.workHigh = netHigh * spins + rest;
    if (f.workLow > f.workHigh) [f.workLow, f.workHigh] = [f.workHigh, f.workLow];
    f.luck = f.result - f.work;
    return f;
  }

  // ---- Storage: every tap is written at once ----

  let store = { format: 1, hall: null, page: "list", current: null, days: [], nextId: 1 };
  let storageOk = true;

  function Load() {
    try {
      const text = window.localStorage.getItem(StoreKey);
      if (text) {
        const read = JSON.parse(text);
        if (read && read.format === 1 && Array.isArray(read.days)) store = Object.assign(store, read);
      }
    } catch (e) {
      storageOk = false;
    }
  }

  function Save() {
    try {
      window.localStorage.setItem(StoreKey, JSON.stringify(store));
      storageOk = true;
    } catch (e) {
      storageOk = false;
    }
    const w = $("warning");
    w.hidden = storageOk;
    w.textContent = storageOk ? "" :
      "このブラウザに記録を保存できません。ページを閉じると記録が消えます。記録をCSVに書き出してください。";
  }

  // ---- Texts ----

  function Num(value, digits) {
    if (value === null || value === undefined || !isFinite(value)) return "-";
    return value.toLocaleString("ja-JP", { minimumFractionDigits: digits, maximumFractionDigits: digits });
  }
  function Yen(value) {
    if (value === null || value === undefined || !isFinite(value)) return "-";
    const rounded = Math.round(value);
    return (rounded > 0 ? "+" : "") + rounded.toLocaleString("ja-JP") + "円";
  }
  // A figure element shows a rounded text and keeps the exact value for whoever checks it.
  function Show(id, text, value, sign) {
    const el = $(id);
    el.textContent = text;
    if (value === null || value === undefined || !isFinite(value)) el.removeAttribute("data-value");
    else el.setAttribute("data-value", String(value));
    el.classList.toggle("minus", !!sign && value < 0);
    el.classList.toggle("plus", !!sign && value > 0);
  }
  function Pad(n) { return String(n).padStart(2, "0"); }
  function Today() {
    const d = new Date();
    return d.getFullYear() + "-" + Pad(d.getMonth() + 1) + "-" + Pad(d.getDate());
  }
  function Now() {
    const d = new Date();
    return Pad(d.getHours()) + ":" + Pad(d.getMinutes());
  }
  function Whole(text) {
    const t = String(text).trim().normalize("NFKC").replace(/,/g, "");
    return /^\d{1,9}$/.test(t) ? Number(t) : null;
  }

  // ---- Halls and the list ----

  function HallIndex() {
    const i = Data.halls.findIndex((h) => h.name === store.hall);
    return i >= 0 ? i : 0;
  }

  function FillHalls() {
    const select = $("hall");
    select.textContent = "";
    Data.halls.forEach((h, i) => {
      const o = document.createElement("option");
      o.value = String(i);
      o.textContent = h.name;
      select.appendChild(o);
    });
    select.value = String(HallIndex());
    $("written").textContent = Data.written ? Data.written + " 作成" : "";
  }

  let sortKey = "wage";
  let sortDir = -1;

  function Key(text) { return String(text).normalize("NFKC").toLowerCase(); }

  function ListRows() {
    const h = HallIndex();
    const filter = Key($("filter").value.trim());
    const rows = [];
    Data.machines.forEach((m, i) => {
      if (filter && !Key(m.name).includes(filter)) return;
      const f = m.halls ? m.halls[h] : { problem: m.problem };
      rows.push({ i, m, f, name: m.name, odds: m.odds, wage: f.wage, eq: f.eq, cash: f.cash, held: f.held });
    });
    rows.sort((a, b) => {
      const x = a[sortKey], y = b[sortKey];
      if (sortKey === "name") return sortDir * String(x).localeCompare(String(y), "ja");
      const xn = typeof x === "number", yn = typeof y === "number";
      if (xn !== yn) return xn ? -1 : 1; // machines without the figure go last
      if (!xn) return 0;
      return sortDir * (x - y);
    });
    return rows;
  }

  function RenderList() {
    const body = $("machine-rows");
    body.textContent = "";
    for (const r of ListRows()) {
      const tr = document.createElement("tr");
      tr.dataset.machine = String(r.i);
      const name = document.createElement("td");
      name.textContent = r.m.name;
      const file = document.createElement("span");
      file.className = "file";
      file.textContent = r.m.file + (r.m.kind === "sheet" ? "（スペック表）" : "");
      name.appendChild(file);
      tr.appendChild(name);
      const cells = [
        ["odds", r.m.odds_text, null],
        ["wage", r.f.problem ? "-" : Num(r.f.wage, 0), r.f.wage],
        ["eq", Num(r.f.eq, 1), r.f.eq],
        ["cash", Num(r.f.cash, 1), r.f.cash],
        ["held", Num(r.f.held, 1), r.f.held],
      ];
      for (const [key, text, value] of cells) {
        const td = document.createElement("td");
        td.dataset.key = key;
        td.textContent = text;
        if (typeof value === "number") td.setAttribute("data-value", String(value));
        if (key === "wage" && typeof value === "number") td.classList.toggle("minus", value < 0);
        if (r.f.problem) td.title = r.f.problem;
        tr.appendChild(td);
      }
      tr.addEventListener("click", () => { ChooseMachine(r.i); ShowPage("sit"); });
      body.appendChild(tr);
    }
    for (const b of document.querySelectorAll(".machines th button"))
      b.dataset.dir = b.dataset.sort === sortKey ? String(sortDir) : "0";
  }

  // ---- Sitting down ----

  let chosen = null;

  function RenderSearch() {
    const box = $("sit-results");
    box.textContent = "";
    const filter = Key($("sit-search").value.trim());
    if (!filter) return;
    let shown = 0;
    Data.machines.forEach((m, i) => {
      if (shown >= 30 || !Key(m.name).includes(filter)) return;
      ++shown;
      const b = document.createElement("button");
      b.type = "button";
      b.dataset.machine = String(i);
      b.textContent = m.name;
      const small = document.createElement("small");
      small.textContent = m.odds_text + "　" + m.file;
      b.appendChild(small);
      b.addEventListener("click", () => ChooseMachine(i));
      box.appendChild(b);
    });
  }

  function ChooseMachine(i) {
    chosen = i;
    store.chosen = i;
    Save();
    RenderSit();
  }

  function RenderSit() {
    const card = $("sit-machine");
    const m = chosen !== null ? Data.machines[chosen] : null;
    card.hidden = !m;
    if (!m) return;
    const hall = Data.halls[HallIndex()];
    const f = m.halls ? m.halls[HallIndex()] : { problem: m.problem };
    $("sit-name").textContent = m.name;
    $("sit-facts").textContent = f.problem ? m.odds_text + "　" + f.problem :
      m.odds_text + "　時給 " + Num(f.wage, 0) + "円　ボーダー 現金 " + Num(f.cash, 1) +
      (f.replay !== undefined ? "・貯玉再プレイ " + Num(f.replay, 1) : "") + "・持玉 " + Num(f.held, 1) + "（" + hall.name + "）";
    const ceiling = Ceiling(m);
    $("sit-ceiling").hidden = !ceiling || !!f.problem;
    if (ceiling && !f.problem) {
      // The hall's own spins per 1000 yen until the player types another for this hall.
      if ($("sit-rate").dataset.hall !== hall.name || !$("sit-rate").value) {
        $("sit-rate").value = String(hall.sennen);
        $("sit-rate").dataset.hall = hall.name;
      }
      RenderSitValue();
    }
    const busy = !!store.current;
    $("sit-start").disabled = busy || !!f.problem || !m.halls;
    $("sit-busy").hidden = !busy;
  }

  function RenderSitValue() {
    const m = Data.machines[chosen];
    const ceiling = Ceiling(m);
    const money = Money(m, Data.halls[HallIndex()]);
    const c = Whole($("sit-count").value);
    const s = Number(String($("sit-rate").value).normalize("NFKC"));
    if (c === null || c >= ceiling.spins || !(s > 0)) {
      Show("sit-value", c !== null && c >= ceiling.spins ? "天井は" + ceiling.spins + "回です" : "-", null);
      Show("sit-break-even", "-", null);
      return;
    }
    const v = SittingValue(m, money, c, s);
    Show("sit-value", Yen(v), v, true);
    let breakEven = null;
    for (let k = 0; k < ceiling.spins; ++k)
      if (SittingValue(m, money, k, s) > 0) { breakEven = k; break; }
    Show("sit-break-even", breakEven === null ? "なし" : breakEven + "回から", breakEven);
  }

  function StartSession() {
    const m = Data.machines[chosen];
    const hi = HallIndex();
    const hall = Data.halls[hi];
    const ceiling = Ceiling(m);
    let startCount = 0;
    if (ceiling) {
      startCount = Whole($("sit-count").value);
      if (startCount === null || startCount >= ceiling.spins) {
        Show("sit-value", "台の表示を0から" + (ceiling.spins - 1) + "の整数で入れてください", null);
        return;
      }
    }
    // The session keeps its own copy of the machine under this hall, so a later page with
    // another library still reads and exports the day as it was played.
    const machine = Object.assign({}, m, { halls: [m.halls[hi]] });
    store.current = {
      id: store.nextId++, date: Today(), start: Now(), end: "", hall, machine, startCount,
      mode: "cash", heldStep: 250, log: [], ballsOut: 0, endCount: null, note: "",
    };
    Save();
    $("leave").open = false;
    ShowPage("play");
  }

  // ---- Playing ----

  function Message(text) { $("play-message").textContent = text || ""; }

  function Tap(event) {
    store.current.log.push(event);
    Save();
    RenderPlay();
  }

  function RenderPlay() {
    const s = store.current;
    $("play-none").hidden = !!s;
    $("play").hidden = !s;
    if (!s) return;
    const t = Totals(s);
    const endCount = s.endCount === null ? t.counter : s.endCount;
    const f = Figures(s, t, s.ballsOut, endCount);
    $("play-name").textContent = s.machine.name + "（" + s.hall.name + "）";
    Show("live-rate", f.rate === null ? "-" : Num(f.rate, 2) + "回", f.rate);
    Show("live-interval", f.rate === null ? "" : "95% " + Num(f.low, 1) + "〜" + Num(f.high, 1), null);
    $("live-interval").dataset.low = f.low === null ? "" : String(f.low);
    $("live-interval").dataset.high = f.high === null ? "" : String(f.high);
    Show("live-border", Num(f.border, 2) + "回", f.border);
    Show("live-above", f.above === null ? "" : "上回る確率 " + Num(f.above * 100, 0) + "%", null);
    $("live-above").dataset.value = f.above === null ? "" : String(f.above);
    Show("live-work", f.work === null ? "-" : Yen(f.work), f.work, true);
    Show("live-wage", f.wage === null ? "-" : Yen(f.wage), f.wage, true);
    Show("live-cash", t.cash.toLocaleString("ja-JP") + "円", t.cash);
    Show("live-held-balls", [t.heldBalls > 0 ? "持ち玉 " + t.heldBalls.toLocaleString("ja-JP") + "玉" : "",
      t.savedBalls > 0 ? "貯玉 " + t.savedBalls.toLocaleString("ja-JP") + "玉" : ""].filter(Boolean).join("・"), null);
    Show("live-spins", (t.cashSpins + t.heldSpins).toLocaleString("ja-JP") + "回", t.cashSpins + t.heldSpins);
    Show("live-jackpots", "大当り " + t.jackpots + "回", null);
    const lend = Money(s.machine, s.hall).lend;
    $("mode-cash").setAttribute("aria-pressed", String(s.mode === "cash"));
    $("mode-held").setAttribute("aria-pressed", String(s.mode === "held"));
    $("mode-saved").setAttribute("aria-pressed", String(s.mode === "saved"));
    $("mode-saved").hidden = !s.hall.replay;
    $("step").textContent = s.mode === "held" ? "持ち玉 +" + s.heldStep + "玉" :
      s.mode === "saved" ? "貯玉 +" + lend + "玉" : "1000円 入れた";
    $("held-step-field").hidden = s.mode !== "held";
    $("held-step").value = String(s.heldStep);
    $("counter-note").textContent = "いまの台の表示: " + t.counter + "回" +
      (Ceiling(s.machine) ? "（天井 " + Ceiling(s.machine).spins + "回）" : "");
    $("undo").disabled = s.log.length === 0;
    $("day-date").value = s.date;
    $("day-start").value = s.start;
    $("day-end").value = s.end;
    $("day-note").value = s.note;
    $("balls-out").value = String(s.ballsOut);
    $("end-count").value = String(endCount);
    Show("leave-result", Yen(f.result), f.result, true);
    Show("leave-work", f.work === null ? "-" : Yen(f.work), f.work, true);
    Show("leave-luck", f.luck === null ? "-" : Yen(f.luck), f.luck, true);
    if (f.problem) Message(f.problem);
  }

  function ReadCounter() {
    const s = store.current;
    const to = Whole($("reading").value);
    const t = Totals(s);
    if (to === null) { Message("台の表示を整数で入れてください"); return; }
    if (to < t.counter) {
      Message("表示が前回（" + t.counter + "回）より小さくなっています。大当りなら「大当り」を押してください");
      return;
    }
    $("reading").value = "";
    Message("");
    Tap({ t: "read", to, mode: s.mode });
  }

  function AddSpins() {
    const n = Whole($("add-spins").value);
    if (n === null || n === 0) { Message("足す回転数を1以上の整数で入れてください"); return; }
    $("add-spins").value = "";
    Message("");
    Tap({ t: "add", n, mode: store.current.mode });
  }

  function Jackpot() {
    // The counter's reading at the hit, when typed, counts the spins up to it.
    const s = store.current;
    const typed = $("reading").value.trim() === "" ? null : Whole($("reading").value);
    const t = Totals(s);
    if (typed !== null && typed < t.counter) {
      Message("表示が前回（" + t.counter + "回）より小さくなっています");
      return;
    }
    $("reading").value = "";
    Message("大当り。次の表示は0から数えます");
    Tap({ t: "jackpot", at: typed, mode: s.mode });
  }

  function Step() {
    const s = store.current;
    if (s.mode === "held") Tap({ t: "held", balls: s.heldStep });
    else if (s.mode === "saved") Tap({ t: "saved", balls: Money(s.machine, s.hall).lend });
    else Tap({ t: "cash" });
  }

  function Undo() {
    const s = store.current;
    if (!s.log.length) return;
    s.log.pop();
    Save();
    Message("ひとつ前の操作を取り消しました");
    RenderPlay();
  }

  function LeaveField(key, value) {
    store.current[key] = value;
    Save();
    RenderPlay();
  }

  function Finish() {
    const s = store.current;
    if (!s.end) s.end = Now();
    if (!/^\d{4}-\d\d-\d\d$/.test(s.date)) { Message("日付を入れてください"); return; }
    if (!(ClockMinutes(s.end) > ClockMinutes(s.start))) { Message("終了の時刻は開始より後にしてください"); RenderPlay(); return; }
    const t = Totals(s);
    const endCount = s.endCount === null ? t.counter : s.endCount;
    const ceiling = Ceiling(s.machine);
    if (ceiling && endCount >= ceiling.spins) { Message("やめたときの表示は天井の回数より小さくしてください"); return; }
    store.days.push({
      id: s.id, date: s.date, start: s.start, end: s.end, hall: s.hall, machine: s.machine,
      startCount: s.startCount, endCount, cash: t.cash, cashSpins: t.cashSpins, heldSpins: t.heldSpins,
      heldBalls: t.heldBalls, savedBalls: t.savedBalls, jackpots: t.jackpots, ballsOut: s.ballsOut, note: s.note, exported: false,
    });
    store.current = null;
    Save();
    ShowPage("days");
  }

  function Discard() {
    if (!window.confirm("この遊技を記録せずに破棄しますか？")) return;
    store.current = null;
    Save();
    ShowPage("sit");
  }

  // ---- Days and their CSV ----

  function DayFigures(d) {
    const t = { cash: d.cash, cashSpins: d.cashSpins, heldSpins: d.heldSpins, heldBalls: d.heldBalls,
      savedBalls: d.savedBalls || 0 };
    return Figures(d, t, d.ballsOut, d.endCount);
  }

  function RenderDays() {
    const box = $("days");
    box.textContent = "";
    if (!store.days.length) {
      const p = document.createElement("p");
      p.className = "note";
      p.textContent = "記録はまだありません。";
      box.appendChild(p);
    }
    for (const d of store.days.slice().reverse()) {
      const f = DayFigures(d);
      const card = document.createElement("div");
      card.className = "card day";
      card.dataset.day = String(d.id);
      const h = document.createElement("h3");
      h.textContent = d.date + " " + d.start + "〜" + d.end + "　" + d.machine.name;
      card.appendChild(h);
      const dl = document.createElement("dl");
      dl.className = "figures";
      for (const [label, text, key, value] of [
        ["ホール", d.hall.name, "hall", null],
        ["収支", Yen(f.result), "result", f.result],
        ["仕事量", Yen(f.work), "work", f.work],
        ["余剰", Yen(f.luck), "luck", f.luck],
        ["回転率", f.rate === null ? "-" : Num(f.rate, 2) + "回", "rate", f.rate],
      ]) {
        const div = document.createElement("div");
        const dt = document.createElement("dt");
        dt.textContent = label;
        const dd = document.createElement("dd");
        dd.textContent = text;
        dd.dataset.key = key;
        if (typeof value === "number" && isFinite(value)) {
          dd.setAttribute("data-value", String(value));
          if (key !== "rate") dd.classList.add(value < 0 ? "minus" : value > 0 ? "plus" : "zero");
        }
        div.append(dt, dd);
        dl.appendChild(div);
      }
      card.appendChild(dl);
      if (d.exported) {
        const done = document.createElement("p");
        done.className = "done";
        done.textContent = "書き出し済み";
        card.appendChild(done);
      }
      box.appendChild(card);
    }
    $("export").disabled = !store.days.length;
    $("forget").disabled = !store.days.some((d) => d.exported);
  }

  // The journal's own CSV forms: a text a spreadsheet would run as a formula (or one starting
  // with an apostrophe) gets an apostrophe in front, the copies of the hall and the machine are
  // kept on one line (\\, \n, \r), and a cell is quoted as RFC 4180 does.
  function Guarded(value) {
    const v = String(value);
    return v !== "" && "=+-@\t\r'".includes(v[0]) ? "'" + v : v;
  }
  function OneLine(value) {
    return String(value).replace(/\\/g, "\\\\").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
  }
  function Cell(value) {
    const v = String(value);
    return /[",\r\n]/.test(v) ? '"' + v.replace(/"/g, '""') + '"' : v;
  }

  const CsvColumns = ["date", "start", "end", "hall", "hall_values", "machine", "machine_kind",
    "machine_spec", "cash", "cash_spins", "held_spins", "jackpots", "balls_out", "saved_balls_used",
    "note", "start_count", "end_count", "held_balls"];

  function DaysCsv(days) {
    const lines = [CsvColumns.join(",")];
    for (const d of days) {
      lines.push([
        Cell(d.date), Cell(d.start), Cell(d.end), Cell(Guarded(d.hall.name)),
        Cell(Guarded(OneLine(d.hall.values))), Cell(Guarded(d.machine.name)), Cell(d.machine.kind),
        Cell(Guarded(OneLine(d.machine.spec))), d.cash, d.cashSpins, d.heldSpins, d.jackpots,
        d.ballsOut, d.savedBalls || 0, Cell(Guarded(d.note)), d.startCount, d.endCount,
        d.heldBalls > 0 ? d.heldBalls : "",
      ].join(","));
    }
    return "\uFEFF" + lines.join("\r\n") + "\r\n";
  }

  function Export() {
    if (!store.days.length) return;
    const csv = DaysCsv(store.days);
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([csv], { type: "text/csv;charset=utf-8" }));
    a.download = "tessaryn-pocket-" + Today().replace(/-/g, "") + ".csv";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    for (const d of store.days) d.exported = true;
    Save();
    RenderDays();
  }

  function Forget() {
    if (!window.confirm("書き出し済みの記録をこのブラウザから消しますか？")) return;
    store.days = store.days.filter((d) => !d.exported);
    Save();
    RenderDays();
  }

  // ---- Pages ----

  function ShowPage(name) {
    store.page = name;
    Save();
    for (const p of ["list", "sit", "play", "days"]) $("page-" + p).hidden = p !== name;
    for (const b of document.querySelectorAll(".tabs button")) {
      if (b.dataset.page === name) b.setAttribute("aria-current", "page");
      else b.removeAttribute("aria-current");
    }
    if (name === "list") RenderList();
    if (name === "sit") RenderSit();
    if (name === "play") RenderPlay();
    if (name === "days") RenderDays();
    window.scrollTo(0, 0);
  }

  function Wire() {
    $("hall").addEventListener("change", () => {
      store.hall = Data.halls[Number($("hall").value)].name;
      Save();
      RenderList();
      RenderSit();
    });
    $("filter").addEventListener("input", RenderList);
    for (const b of document.querySelectorAll(".machines th button")) {
      b.addEventListener("click", () => {
        if (sortKey === b.dataset.sort) sortDir = -sortDir;
        else { sortKey = b.dataset.sort; sortDir = sortKey === "name" || sortKey === "odds" ? 1 : -1; }
        RenderList();
      });
    }
    $("sit-search").addEventListener("input", RenderSearch);
    $("sit-count").addEventListener("input", RenderSitValue);
    $("sit-rate").addEventListener("input", RenderSitValue);
    $("sit-start").addEventListener("click", StartSession);
    $("mode-cash").addEventListener("click", () => LeaveField("mode", "cash"));
    $("mode-held").addEventListener("click", () => LeaveField("mode", "held"));
    $("mode-saved").addEventListener("click", () => LeaveField("mode", "saved"));
    $("step").addEventListener("click", Step);
    $("held-step").addEventListener("change", () => {
      const n = Whole($("held-step").value);
      if (n !== null && n > 0) LeaveField("heldStep", n); else RenderPlay();
    });
    $("read").addEventListener("click", ReadCounter);
    $("add").addEventListener("click", AddSpins);
    $("jackpot").addEventListener("click", Jackpot);
    $("undo").addEventListener("click", Undo);
    $("balls-out").addEventListener("change", () => {
      const n = Whole($("balls-out").value);
      if (n === null) { Message("出玉を0以上の整数で入れてください"); RenderPlay(); return; }
      LeaveField("ballsOut", n);
    });
    $("end-count").addEventListener("change", () => {
      const n = Whole($("end-count").value);
      if (n === null) { Message("台の表示を0以上の整数で入れてください"); RenderPlay(); return; }
      LeaveField("endCount", n);
    });
    $("day-date").addEventListener("change", () => LeaveField("date", $("day-date").value));
    $("day-start").addEventListener("change", () => LeaveField("start", $("day-start").value));
    $("day-end").addEventListener("change", () => LeaveField("end", $("day-end").value));
    $("day-note").addEventListener("change", () => LeaveField("note", $("day-note").value));
    $("finish").addEventListener("click", Finish);
    $("discard").addEventListener("click", Discard);
    $("export").addEventListener("click", Export);
    $("forget").addEventListener("click", Forget);
    for (const b of document.querySelectorAll(".tabs button"))
      b.addEventListener("click", () => ShowPage(b.dataset.page));
  }

  Load();
  if (typeof store.chosen === "number" && store.chosen < Data.machines.length) chosen = store.chosen;
  FillHalls();
  Wire();
  ShowPage(["list", "sit", "play", "days"].includes(store.page) ? store.page : "list");
  Save();
})();
