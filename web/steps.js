// Step layout: a view laid out as numbered steps, a bar of chips over cards
// that fold to one line which keeps saying where each step stands; and the
// page's toast.

export const BkSteps = (() => {
  const STATE_WORDS = {
    done: 'done',
    next: 'the next thing to do',
    todo: 'still to do',
    optional: 'optional',
    plain: 'a part of this page',
  };
  const DEFAULT_HINT = 'Click to open it.';
  const TOAST_MS = 12000;

  function stateWords(state) {
    return STATE_WORDS[state] || STATE_WORDS.todo;
  }

  // Where each step stands, which one is next and the line under the bar.
  function settle(entries, words = {}) {
    let nextTaken = false;
    let shown = 0;
    const steps = (entries || []).map((entry, index) => {
      const hidden = Boolean(entry.hidden);
      let state;
      if (entry.plain) state = 'plain';
      else if (entry.done) state = 'done';
      else if (entry.optional) state = 'optional';
      else if (!hidden && !nextTaken) { state = 'next'; nextTaken = true; }
      else state = 'todo';
      return {
        id: index + 1,
        n: hidden ? 0 : ++shown,
        title: entry.title == null ? '' : String(entry.title),
        summary: entry.summary == null ? '' : String(entry.summary),
        state,
        hidden,
      };
    });
    const required = steps.filter((s, i) => !s.hidden && !entries[i].optional && !entries[i].plain);
    const allDone = required.length > 0 && required.every((s) => s.state === 'done');
    const next = steps.find((s) => s.state === 'next') || null;
    let nextText;
    let tone;
    if (next) {
      nextText = (typeof words.next === 'function' && words.next(next)) || '';
      tone = 'next';
    } else if (words.look) {
      nextText = words.look;
      tone = 'next';
    } else if (allDone && words.done) {
      nextText = words.done;
      tone = 'done';
    } else {
      nextText = words.quiet || '';
      tone = 'quiet';
    }
    return { steps, next, allDone, nextText: String(nextText), tone };
  }

  // Chips per row: up to six in one row, more in two.
  function columns(count) {
    return count <= 6 ? Math.max(1, count) : Math.ceil(count / 2);
  }

  function chipTitle(step, hint) {
    const tail = (step.summary ? step.summary + '. ' : '') + (hint || DEFAULT_HINT);
    if (step.state === 'plain') return step.title + ': ' + tail;
    return 'Step ' + step.n + ', ' + step.title + ': ' + stateWords(step.state) + '. ' + tail;
  }

  function headTitle(step, open) {
    const plain = step.state === 'plain';
    if (open) {
      return plain
        ? 'Fold "' + step.title + '" away; this line keeps saying what is in it'
        : 'Fold step ' + step.n + ' away; this line keeps saying where it stands';
    }
    return plain
      ? 'Open "' + step.title + '"'
      : 'Open step ' + step.n + ': ' + step.title + ' (' + stateWords(step.state) + ')';
  }

  function make(doc, tag, className, text) {
    const node = doc.createElement(tag);
    if (className) node.className = className;
    if (text != null) node.textContent = text;
    return node;
  }

  // Texts are written only when they change, so that nothing flickers.
  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  function setAttr(node, name, value) {
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
  }

  function discText(step) {
    return step.state === 'done' ? '✓' : String(step.n);
  }

  function page(options) {
    const doc = globalThis.document;
    const bar = typeof options.bar === 'string' ? doc.getElementById(options.bar) : options.bar;
    const hint = options.chipHint || DEFAULT_HINT;
    const open = new Set(options.open || []);
    const chips = make(doc, 'div', 'chips');
    const nextline = make(doc, 'p', 'nextline');
    nextline.hidden = true;
    bar.setAttribute('aria-label', options.label || 'The steps of this page');
    bar.append(chips, nextline);

    const cards = new Map();
    for (let i = 1; ; i++) {
      const card = doc.getElementById(options.prefix + '-' + i);
      if (!card) break;
      let body = Array.from(card.children).find((c) => c.classList.contains('stepbody'));
      if (!body) {
        body = make(doc, 'div', 'stepbody');
        while (card.firstChild) body.appendChild(card.firstChild);
        card.appendChild(body);
      }
      body.id = card.id + '-body';
      const head = make(doc, 'h2', 'stephead');
      const button = make(doc, 'button', null);
      button.type = 'button';
      button.setAttribute('aria-controls', body.id);
      const parts = {
        disc: make(doc, 'span', 'step-n'),
        title: make(doc, 'span', 'step-t'),
        summary: make(doc, 'span', 'step-sum'),
        chevron: make(doc, 'span', 'step-chev'),
      };
      parts.chevron.setAttribute('aria-hidden', 'true');
      button.append(parts.disc, parts.title, parts.summary, parts.chevron);
      head.appendChild(button);
      card.insertBefore(head, body);
      const id = i;
      button.addEventListener('click', () => controller.toggle(id));
      card.addEventListener('click', (event) => {
        const target = event.target && event.target.closest ? event.target.closest('[data-step-next]') : null;
        if (target && card.contains(target)) controller.next(id);
      });
      cards.set(i, { card, body, button, ...parts });
    }

    let info = null;
    let chipKey = null;
    const chipParts = new Map();

    function read() {
      info = typeof options.read === 'function' ? options.read() : settle([]);
      return info;
    }

    function buildChips(shown) {
      chipParts.clear();
      chips.replaceChildren();
      chips.style.gridTemplateColumns = 'repeat(' + columns(shown.length) + ', minmax(0, 1fr))';
      for (const step of shown) {
        const chip = make(doc, 'button', 'stepchip');
        chip.type = 'button';
        const top = make(doc, 'span', 'chip-top');
        const disc = make(doc, 'span', 'step-n');
        const title = make(doc, 'span', 'chip-t');
        const summary = make(doc, 'span', 'chip-sum');
        top.append(disc, title);
        chip.append(top, summary);
        const id = step.id;
        chip.addEventListener('click', () => {
          if (typeof options.onchip === 'function') options.onchip(id);
          else controller.goto(id);
        });
        chips.appendChild(chip);
        chipParts.set(id, { chip, disc, title, summary });
      }
    }

    function paint() {
      if (!info) read();
      const shown = info.steps.filter((s) => !s.hidden);
      const key = shown.map((s) => s.id).join(',');
      if (key !== chipKey) {
        buildChips(shown);
        chipKey = key;
      }
      for (const step of shown) {
        const p = chipParts.get(step.id);
        p.chip.classList.toggle('next', step.state === 'next');
        setAttr(p.chip, 'data-state', step.state);
        setAttr(p.chip, 'title', chipTitle(step, hint));
        setText(p.disc, discText(step));
        setText(p.title, step.title);
        setText(p.summary, step.summary);
      }
      for (const [id, c] of cards) {
        const step = info.steps.find((s) => s.id === id);
        const hidden = !step || step.hidden;
        if (c.card.hidden !== hidden) c.card.hidden = hidden;
        if (!step) continue;
        const isOpen = open.has(id);
        if (c.body.hidden === isOpen) c.body.hidden = !isOpen;
        setAttr(c.card, 'data-state', step.state);
        setAttr(c.button, 'aria-expanded', String(isOpen));
        setAttr(c.button, 'title', headTitle(step, isOpen));
        setText(c.disc, discText(step));
        setText(c.title, step.title);
        setText(c.summary, step.summary);
        setText(c.chevron, isOpen ? '▾' : '▸');
      }
      nextline.hidden = !info.nextText;
      setText(nextline, info.nextText);
      nextline.classList.toggle('alldone', info.tone === 'done');
      nextline.classList.toggle('quiet', info.tone === 'quiet');
    }

    const controller = {
      openFor: null,
      refresh() {
        read();
        paint();
      },
      isOpen: (id) => open.has(id),
      setOpen(id, value) {
        const was = open.has(id);
        if (value) open.add(id);
        else open.delete(id);
        paint();
        if (value && !was && typeof options.onopen === 'function') options.onopen(id);
      },
      toggle(id) {
        controller.setOpen(id, !open.has(id));
      },
      goto(id) {
        const c = cards.get(id);
        if (!c) return;
        controller.setOpen(id, true);
        c.card.style.scrollMarginTop = (bar.offsetHeight + 6) + 'px';
        if (typeof c.card.scrollIntoView === 'function') c.card.scrollIntoView({ behavior: 'smooth', block: 'start' });
      },
      next(id) {
        controller.setOpen(id, false);
        if (!info) read();
        const after = info.steps.find((s) => s.id > id && !s.hidden && cards.has(s.id));
        if (after) controller.goto(after.id);
      },
      info: () => info,
    };
    controller.refresh();
    return controller;
  }

  let toastTimer = null;

  // A message at the foot of the window, whatever view is in view; an empty
  // text puts it away at once.
  function toast(text, ms = TOAST_MS) {
    const doc = globalThis.document;
    let box = doc.getElementById('bk-toast');
    if (!box) {
      box = make(doc, 'div', 'bk-toast');
      box.id = 'bk-toast';
      box.setAttribute('role', 'status');
      box.title = 'Click to put this message away.';
      box.hidden = true;
      box.addEventListener('click', () => { box.hidden = true; });
      doc.body.appendChild(box);
    }
    if (toastTimer !== null) {
      clearTimeout(toastTimer);
      toastTimer = null;
    }
    if (!text) {
      box.hidden = true;
      return;
    }
    box.textContent = String(text);
    box.hidden = false;
    toastTimer = setTimeout(() => {
      toastTimer = null;
      box.hidden = true;
    }, ms);
  }

  return { page, settle, stateWords, columns, chipTitle, headTitle, toast };
})();
