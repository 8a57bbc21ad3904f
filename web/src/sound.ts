// The cues through Web Audio, from the installation's own sound files as the server serves them.
// A browser lets a page play sound only after the pupil has touched it; until then the page says
// so, once.

export class Sounds {
  private context: AudioContext | null = null;
  private readonly buffers = new Map<string, Promise<AudioBuffer | null>>();
  private toldLocked = false;

  constructor(private readonly onLocked: () => void) {}

  // From a tap or a key: the browser allows sound from now on.
  unlock(): void {
    if (this.context === null) {
      try {
        this.context = new AudioContext();
      } catch {
        return;
      }
    }
    if (this.context.state === "suspended") {
      this.context.resume().catch(() => undefined);
    }
  }

  preload(urls: string[]): void {
    for (const url of urls) {
      this.buffer(url);
    }
  }

  // Plays the file and resolves when it has played (at once when it cannot be played).
  async play(url: string): Promise<void> {
    const context = this.context;
    if (context === null || context.state !== "running") {
      this.tellLocked();
      return;
    }
    const buffer = await this.buffer(url);
    if (buffer === null) {
      return;
    }
    await new Promise<void>((resolve) => {
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.onended = () => resolve();
      source.start();
    });
  }

  // One of the cue's files, each as likely as the others.
  playVariant(urls: string[]): Promise<void> {
    if (urls.length === 0) {
      return Promise.resolve();
    }
    const index = Math.min(urls.length - 1, Math.floor(Math.random() * urls.length));
    return this.play(urls[index]);
  }

  private tellLocked(): void {
    if (!this.toldLocked) {
      this.toldLocked = true;
      this.onLocked();
    }
  }

  private buffer(url: string): Promise<AudioBuffer | null> {
    let pending = this.buffers.get(url);
    if (pending === undefined) {
      pending = fetch(url)
        .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(new Error(url))))
        .then((data) => this.decode(data))
        .catch(() => null);
      this.buffers.set(url, pending);
    }
    return pending;
  }

  private decode(data: ArrayBuffer): Promise<AudioBuffer | null> {
    if (this.context === null) {
      this.unlock();
    }
    const context = this.context;
    if (context === null) {
      return Promise.resolve(null);
    }
    // The callback form: Safari 15 knows no other.
    return new Promise((resolve) => {
      context.decodeAudioData(
        data,
        (buffer) => resolve(buffer),
        () => resolve(null),
      );
    });
  }
}
