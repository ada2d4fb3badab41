// The pocket page in a real browser: Debian's chromium, headless, driven by playwright-core
// (which downloads no browser of its own). The page is written by the CLI for the sample
// library, opened from file://, and every figure it shows is checked against the CLI's theory
// and journal for the same inputs.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const os = require("node:os");

const Skip = 77; // CTest's SKIP_RETURN_CODE for this test

function FindOnPath(name) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (e) { /* not here */ }
  }
  return null;
}

const chromiumPath = FindOnPath("chromium");
if (!chromiumPath) {
  console.log("SKIP: chromium is not installed (scripts/setup installs Debian's chromium)");
  process.exit(Skip);
}
let chromium;
try {
  ({ chromium } = require("playwright-core"));
} catch (e) {
  console.log("SKIP: playwright-core is not installed in tests/pocket (scripts/setup runs npm ci there)");
  process.exit(Skip);
}

const Cli = process.env.TSR_CLI;
const Samples = process.env.TSR_SAMPLES;
const Artefacts = process.env.TSR_ARTEFACTS || fs.mkdtempSync(path.join(os.tmpdir(), "tsr-pocket-art-"));
const SheetFile = path.join(Samples, "sheets.toml");
const Scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tsr-pocket-"));

// The samples' settings with a 28-ball hall beside their halls: 4-yen lending, 貯玉再プレイ at
// a 10 % fee. The settings file is CP932; the hall's name is written as its bytes.
const ReplayHall = "28玉貯玉";
const Settings = path.join(Scratch, "Tsryn.ini");
{
  const name = Buffer.from("32388bca92998bca", "hex").toString("latin1");
  const text = fs.readFileSync(process.env.TSR_SETTINGS, "latin1")
    .replace(/^\[cond\]\r?\n/m, (header) => header + name +
      "=3.571,18.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0\r\n")
    .replace(/^\[hall\]\r?\n/m, (header) => header + name + "=250,3.571,1,2500,10\r\n");
  assert.ok(text.includes(name + "=250"), "the settings have a [hall] section");
  fs.writeFileSync(Settings, text, "latin1");
}
const PagePath = path.join(Scratch, "pocket.html");
const PageUrl = "file://" + PagePath;
fs.mkdirSync(Artefacts, { recursive: true });

function RunCli(args) {
  return execFileSync(Cli, ["--settings", Settings, ...args], { encoding: "utf8" });
}
function CliJson(args) {
  return JSON.parse(RunCli(args));
}

// Relative agreement to 1e-9, as the page promises.
function Agrees(actual, expected, what) {
  assert.ok(typeof actual === "number" && isFinite(actual), what + ": the page shows no figure");
  const scale = Math.max(1, Math.abs(expected));
  assert.ok(Math.abs(actual - expected) <= 1e-9 * scale,
    what + ": page " + actual + ", program " + expected);
}

// P(Poisson(x) ≤ n), summed term by term: an independent reading of Q(n + 1, x).
function PoissonAtMost(n, x) {
  let logFactorial = 0;
  let sum = 0;
  for (let k = 0; k <= n; ++k) {
    if (k > 0) logFactorial += Math.log(k);
    sum += Math.exp(-x + k * Math.log(x) - logFactorial);
  }
  return sum;
}

async function Value(page, selector) {
  const text = await page.getAttribute(selector, "data-value");
  return text === null || text === "" ? null : Number(text);
}

async function NoSidewaysScroll(page, what) {
  const widths = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, view: window.innerWidth,
  }));
  assert.ok(widths.scroll <= widths.view, what + ": " + widths.scroll + " px wide in " + widths.view);
}

async function TouchTargetsAreLarge(page, what) {
  const small = await page.evaluate(() => {
    const out = [];
    for (const el of document.querySelectorAll("button, input, select, summary")) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue; // not shown
      if (r.height < 44) out.push((el.id || el.textContent.trim()) + " " + Math.round(r.height));
    }
    return out;
  });
  assert.deepEqual(small, [], what + ": controls lower than 44 px");
}

const Machine = "Pさくら並木 遊タイム"; // a 950-spin ceiling
const Hall = "標準";
const Note = "=1+1 \\ 携帯から"; // a formula to a spreadsheet, and a backslash

test("the pocket page in chromium", async (t) => {
  RunCli(["pocket", "--out", PagePath]);
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  t.after(() => browser.close());
  const context = await browser.newContext({
    viewport: { width: 360, height: 740 }, locale: "ja-JP", acceptDownloads: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("request", (r) => { if (!r.url().startsWith("file:") && !r.url().startsWith("blob:")) errors.push("request " + r.url()); });
  await page.goto(PageUrl);

  await t.test("the machines list shows the theory's figures under each hall", async () => {
    for (const hall of ["標準", "駅前3円交換", ReplayHall]) {
      await page.selectOption("#hall", { label: hall });
      const rows = await page.$$eval("#machine-rows tr", (trs) => trs.map((tr) => ({
        name: tr.firstChild.firstChild.textContent,
        file: tr.querySelector(".file").textContent,
        values: Object.fromEntries([...tr.querySelectorAll("td[data-key]")].map((td) =>
          [td.dataset.key, td.hasAttribute("data-value") ? Number(td.getAttribute("data-value")) : null])),
      })));
      const data = await page.evaluate(() => JSON.parse(document.getElementById("pocket-data").textContent));
      assert.equal(rows.length, data.machines.length, "every machine is listed");
      let checked = 0;
      for (const row of rows.filter((r) => r.file.includes("スペック表"))) {
        const theory = CliJson(["--cond", hall, "theory", SheetFile, "--name", row.name, "--json"]);
        // The theory's first border is bought with cash, or with saved balls where the hall
        // replays them; the list's 現金 is bought with cash at 1000 / LEND yen a ball, its 等価
        // the cash border at 1000 / LEND yen, which is the held border at any rate.
        const what = hall + " " + row.name;
        const lend = data.halls.find((h) => h.name === hall).lend;
        const held = theory.borders[0].held;
        Agrees(row.values.wage, theory.hourly_wage, what + " 時給");
        Agrees(row.values.held, held, what + " 持玉ボーダー");
        Agrees(row.values.eq, held, what + " 等価ボーダー");
        Agrees(row.values.cash, held * (1000 / lend) / theory.rate, what + " 現金ボーダー");
        if (data.halls.find((h) => h.name === hall).replay) {
          await page.click(`#machine-rows tr:nth-child(${rows.indexOf(row) + 1})`);
          const facts = await page.textContent("#sit-facts");
          const replay = "貯玉再プレイ " + theory.borders[0].cash.toLocaleString("ja-JP", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
          assert.ok(facts.includes(replay), what + ": " + facts + " names " + replay);
          await page.click('.tabs button[data-page="list"]');
        } else {
          const equal = theory.borders.slice(1).find((b) => b.rate === 4);
          Agrees(row.values.eq, equal.cash, what + " 等価ボーダー at 4 yen");
        }
        ++checked;
      }
      assert.ok(checked > 0, "the sample sheets are listed");
    }
  });

  await t.test("the list sorts by every column and filters by name", async () => {
    await page.selectOption("#hall", { label: Hall });
    for (const key of ["wage", "odds", "eq", "cash", "held"]) {
      for (const dir of [1, 2]) {
        await page.click(`th button[data-sort="${key}"]`);
        const values = await page.$$eval(`#machine-rows td[data-key="${key}"]`, (tds) =>
          tds.map((td) => td.hasAttribute("data-value") ? Number(td.getAttribute("data-value")) : parseFloat(td.textContent.replace("1/", ""))));
        const sorted = values.slice().sort((a, b) => a - b);
        const descending = sorted.slice().reverse();
        const matches = (x) => JSON.stringify(values) === JSON.stringify(x);
        assert.ok(matches(sorted) || matches(descending), key + " is sorted (tap " + dir + ")");
      }
    }
    await page.click('th button[data-sort="name"]');
    await page.fill("#filter", "ｸｼﾞﾗ"); // half-width kana finds the full-width name
    const names = await page.$$eval("#machine-rows tr td:first-child", (tds) => tds.map((td) => td.firstChild.textContent));
    assert.ok(names.length >= 1 && names.every((n) => n.includes("クジラ")), names.join(","));
    await page.fill("#filter", "");
  });

  let live = {};
  await t.test("sitting down shows the ceiling's value at the counter's count", async () => {
    await page.selectOption("#hall", { label: Hall });
    await page.click('.tabs button[data-page="sit"]');
    await page.fill("#sit-search", "さくら");
    await page.click(`#sit-results button:has-text("${Machine}")`);
    await page.fill("#sit-count", "600");
    const ceiling = CliJson(["--cond", Hall, "ceiling", SheetFile, "--name", Machine, "--json"]);
    const row = ceiling.table.find((r) => r.count === 600);
    Agrees(await Value(page, "#sit-value"), row.yen, "V(600)");
    assert.equal(await Value(page, "#sit-break-even"), ceiling.break_even);
    await page.click("#sit-start");
    assert.equal(await page.isVisible("#play"), true);
  });

  // The day: ten 1000-yen steps read off the counter, a reload in the middle, a jackpot, held
  // play with the balls fed counted, then leaving.
  const cashReadings = [18, 22, 19, 25, 17, 20, 23, 16, 21, 19];
  const heldReadings = [24, 21];
  await t.test("a scripted day is stored at every tap", async () => {
    let counter = 600;
    for (let i = 0; i < cashReadings.length; ++i) {
      await page.click("#step");
      counter += cashReadings[i];
      await page.fill("#reading", String(counter));
      await page.click("#read");
      if (i === 4) {
        await page.reload();
        assert.equal(await Value(page, "#live-cash"), 5000, "the cash survives a reload");
        assert.equal(await Value(page, "#live-spins"), 101, "the spins survive a reload");
      }
    }
    assert.equal(await Value(page, "#live-cash"), 10000);
    await page.fill("#reading", String(counter + 7));
    await page.click("#jackpot");
    await page.click("#mode-held");
    let held = 0;
    for (const n of heldReadings) {
      await page.click("#step"); // 250 balls fed
      held += n;
      await page.fill("#reading", String(held));
      await page.click("#read");
    }
    if (!(await page.$eval("#leave", (d) => d.open))) await page.click("#leave summary");
    await page.fill("#balls-out", "1830");
    await page.fill("#day-date", "2026-12-20");
    await page.fill("#day-start", "10:00");
    await page.fill("#day-end", "13:30");
    await page.fill("#day-note", Note);
    live = {
      rate: await Value(page, "#live-rate"),
      low: Number(await page.getAttribute("#live-interval", "data-low")),
      high: Number(await page.getAttribute("#live-interval", "data-high")),
      border: await Value(page, "#live-border"),
      above: Number(await page.getAttribute("#live-above", "data-value")),
      work: await Value(page, "#live-work"),
      wage: await Value(page, "#live-wage"),
      result: await Value(page, "#leave-result"),
      luck: await Value(page, "#leave-luck"),
      spins: await Value(page, "#live-spins"),
    };
    await NoSidewaysScroll(page, "playing");
    await page.screenshot({ path: path.join(Artefacts, "pocket-play.png"), fullPage: true });
    await page.click("#finish");
    assert.equal(await page.isVisible("#page-days"), true);
  });

  const cashSpins = cashReadings.reduce((a, b) => a + b, 0) + 7;
  const heldSpins = heldReadings.reduce((a, b) => a + b, 0);
  const csvPath = path.join(Scratch, "days.csv");
  await t.test("the CSV export imports into the journal with the same figures", async () => {
    await page.reload();
    await page.click('.tabs button[data-page="days"]');
    const card = page.locator(".day").first();
    assert.equal(await card.count(), 1, "the day is found again after a reload");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export")]);
    await download.saveAs(csvPath);
    const csv = fs.readFileSync(csvPath, "utf8");
    assert.ok(csv.startsWith("\uFEFFdate,"), "UTF-8 with a byte-order mark");
    const journal = path.join(Scratch, "journal.sqlite");
    const said = RunCli(["journal", "--journal", journal, "import", csvPath]);
    assert.match(said, /^1 件を取り込みました/);
    const [s] = CliJson(["journal", "--journal", journal, "list", "--json"]);
    assert.equal(s.hall, Hall);
    assert.equal(s.machine, Machine);
    assert.equal(s.cash, 10000);
    assert.equal(s.cash_spins, cashSpins);
    assert.equal(s.held_spins, heldSpins);
    assert.equal(s.jackpots, 1);
    assert.equal(s.balls_out, 1830);
    assert.equal(s.start_count, 600);
    assert.equal(s.end_count, heldSpins);
    assert.equal(s.held_balls, 500);
    assert.equal(s.note, Note, "a note a spreadsheet would run comes back as typed");
    assert.ok(csv.includes(",'" + Note + ","), "the note is guarded in the file");
    assert.equal(s.hours, 3.5);
    Agrees(live.rate, s.spin_rate, "回転率");
    Agrees(live.low, s.spin_rate_low, "回転率の下限");
    Agrees(live.high, s.spin_rate_high, "回転率の上限");
    Agrees(live.work, s.work_done, "仕事量");
    Agrees(live.result, s.result, "収支");
    Agrees(live.luck, s.luck, "余剰");
    for (const [key, field] of [["result", "result"], ["work", "work_done"], ["luck", "luck"], ["rate", "spin_rate"]])
      Agrees(Number(await page.getAttribute(`.day dd[data-key="${key}"]`, "data-value")), s[field], "記録の " + key);

    // The wage and the border at the day's rate and held share, from the theory.
    const theory = CliJson(["--cond", Hall, "theory", SheetFile, "--name", Machine, "--json",
      "--sennen", String(s.spin_rate), "--moti", String(s.held_share)]);
    Agrees(live.wage, theory.hourly_wage, "時給");
    const m = s.held_share;
    Agrees(live.border, (1 - m) * theory.borders[0].cash + m * theory.borders[0].held, "ボーダー");
    // The chance that the true rate is above the border, from the same Poisson model.
    const thousands = 10 + 500 / 250;
    Agrees(live.above, PoissonAtMost(live.spins, live.border * thousands), "上回る確率");
  });

  // A day of taps: each step one tap of the big button and the counter read after it.
  async function PlayDay(day) {
    await page.click('.tabs button[data-page="sit"]');
    await page.selectOption("#hall", { label: day.hall });
    await page.fill("#sit-search", day.name);
    await page.locator("#sit-results button").first().click();
    await page.click("#sit-start");
    let counter = 0;
    for (const [mode, readings] of day.steps) {
      await page.click("#mode-" + mode);
      for (const n of readings) {
        await page.click("#step");
        counter += n;
        await page.fill("#reading", String(counter));
        await page.click("#read");
      }
    }
    if (!(await page.$eval("#leave", (d) => d.open))) await page.click("#leave summary");
    await page.fill("#balls-out", String(day.ballsOut));
    await page.fill("#day-date", day.date);
    await page.fill("#day-start", day.start);
    await page.fill("#day-end", day.end);
    const shown = {
      rate: await Value(page, "#live-rate"),
      low: Number(await page.getAttribute("#live-interval", "data-low")),
      high: Number(await page.getAttribute("#live-interval", "data-high")),
      work: await Value(page, "#live-work"),
      result: await Value(page, "#leave-result"),
      luck: await Value(page, "#leave-luck"),
    };
    await page.click("#finish");
    return shown;
  }

  await t.test("a classic machine and replayed saved balls agree with the journal", async () => {
    const days = [
      { hall: "標準", name: "CR黄金のクジラ", steps: [["cash", [20, 19, 22, 18]]], ballsOut: 640,
        date: "2026-12-21", start: "15:00", end: "16:10" },
      { hall: "駅前3円交換", name: "Pスターダスト航路 ST", steps: [["cash", [17, 21, 19]], ["saved", [20, 18]]],
        ballsOut: 900, date: "2026-12-22", start: "11:00", end: "12:00" },
    ];
    const shown = [];
    for (const day of days) shown.push(await PlayDay(day));
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export")]);
    const csv = path.join(Scratch, "more-days.csv");
    await download.saveAs(csv);
    const journal = path.join(Scratch, "more-days.sqlite");
    assert.match(RunCli(["journal", "--journal", journal, "import", csv]), /^3 件を取り込みました/);
    const sessions = CliJson(["journal", "--journal", journal, "list", "--json"]);
    days.forEach((day, i) => {
      const s = sessions.find((x) => x.date === day.date);
      assert.ok(s, day.name + " imported");
      assert.equal(s.machine, day.name);
      assert.equal(s.saved_balls_used, i === 1 ? 500 : 0);
      Agrees(shown[i].rate, s.spin_rate, day.name + " 回転率");
      Agrees(shown[i].low, s.spin_rate_low, day.name + " 回転率の下限");
      Agrees(shown[i].high, s.spin_rate_high, day.name + " 回転率の上限");
      Agrees(shown[i].work, s.work_done, day.name + " 仕事量");
      Agrees(shown[i].result, s.result, day.name + " 収支");
      Agrees(shown[i].luck, s.luck, day.name + " 余剰");
    });
  });

  await t.test("every page fits 360 × 740 in light and dark, with large targets", async () => {
    // A session in progress at a hall that replays saved balls, so the play page shows it all.
    await page.click('.tabs button[data-page="sit"]');
    await page.selectOption("#hall", { label: "駅前3円交換" });
    await page.fill("#sit-search", "さくら");
    await page.locator("#sit-results button").first().click();
    await page.fill("#sit-count", "420");
    await page.click("#sit-start");
    for (const reading of [441, 463]) {
      await page.click("#step");
      await page.fill("#reading", String(reading));
      await page.click("#read");
    }
    assert.equal(await page.isVisible("#mode-saved"), true, "a replaying hall offers saved balls");
    await page.click('.tabs button[data-page="sit"]');
    assert.equal(await page.inputValue("#sit-rate"), "27", "the hall's own spins per 1000 yen");
    await page.click('.tabs button[data-page="play"]');
    assert.equal(await page.isVisible("#held-step-field"), false, "the held step only in held play");
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const [r, g, b] = background.match(/\d+/g).map(Number);
      assert.ok(scheme === "dark" ? r + g + b < 150 : r + g + b > 600, scheme + " background " + background);
      for (const name of ["list", "sit", "play", "days"]) {
        await page.click(`.tabs button[data-page="${name}"]`);
        await NoSidewaysScroll(page, scheme + " " + name);
        await TouchTargetsAreLarge(page, scheme + " " + name);
        await page.screenshot({ path: path.join(Artefacts, `pocket-${name}-${scheme}.png`) });
      }
    }
    // Leaving without a record, and forgetting the exported days, each asks first.
    page.on("dialog", (d) => d.accept());
    await page.click('.tabs button[data-page="play"]');
    if (!(await page.$eval("#leave", (d) => d.open))) await page.click("#leave summary");
    await page.click("#discard");
    await page.click('.tabs button[data-page="days"]');
    assert.equal(await page.locator(".day").count(), 3);
    await page.click("#forget");
    assert.equal(await page.locator(".day").count(), 0, "exported days are forgotten on request");
    assert.deepEqual(errors, [], "no script error and no request outside the file");
  });
});
