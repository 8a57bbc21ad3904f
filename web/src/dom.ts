// Small helpers for building the screens: elements with their classes and texts, buttons that
// take one tap as one press, and the screen area.

type Attributes = Record<string, string>;

export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className = "",
  text = "",
  attributes: Attributes = {},
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (className !== "") {
    element.className = className;
  }
  if (text !== "") {
    element.textContent = text;
  }
  for (const [name, value] of Object.entries(attributes)) {
    element.setAttribute(name, value);
  }
  return element;
}

// The second press of a double tap or double click comes this soon after the first; as on the
// desktop, it is not a second press.
const kDoublePressMs = 450;

// The button pressed last and when: a second press of the same button within a double tap's
// time is the second half of a double tap or double click.
let lastButton: HTMLButtonElement | null = null;
let lastPressAt = -Infinity;

// A button whose caption is its accessible name. As on the desktop, the second press of a
// double tap or double click is dropped: one tap is one press.
export function button(className: string, caption: string, onPress: () => void): HTMLButtonElement {
  const b = el("button", className, caption, { type: "button" });
  b.addEventListener("click", () => {
    const now = performance.now();
    if (lastButton === b && now - lastPressAt < kDoublePressMs) {
      return;
    }
    lastButton = b;
    lastPressAt = now;
    onPress();
  });
  return b;
}

// The screen's area, emptied for the next screen.
export function screen(name: string): HTMLElement {
  const app = document.getElementById("app");
  if (app === null) {
    throw new Error("no #app");
  }
  app.replaceChildren();
  app.className = `screen ${name}`;
  return app;
}

// A line that screen readers read out when its text changes.
export function liveRegion(className: string): HTMLElement {
  return el("div", className, "", { role: "status", "aria-live": "polite" });
}

// A long press shows no callout or menu anywhere on the page.
export function preventLongPressMenus(): void {
  document.addEventListener("contextmenu", (event) => event.preventDefault());
}
