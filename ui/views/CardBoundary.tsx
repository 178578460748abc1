import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  children: ReactNode;
  /** Shown in place of the card when drawing it failed. */
  fallback?: ReactNode;
  /**
   * When this value changes a failed card tries again, so a broken record
   * does not keep the card blank after a good one has replaced it.
   */
  resetKey?: unknown;
}

interface State {
  failed: boolean;
}

/** Keeps one card or chart that fails to draw from taking the whole view down. */
export class CardBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('A card could not be drawn:', error, info.componentStack);
  }

  componentDidUpdate(previous: Props): void {
    if (this.state.failed && previous.resetKey !== this.props.resetKey) {
      this.setState({ failed: false });
    }
  }

  render(): ReactNode {
    return this.state.failed ? (this.props.fallback ?? null) : this.props.children;
  }
}
