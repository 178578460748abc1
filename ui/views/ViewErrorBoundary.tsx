import { Component, type ReactNode } from 'react';
import { CircleAlert } from 'lucide-react';

interface Props {
  children: ReactNode;
}

interface State {
  failed: boolean;
}

/**
 * Keeps a view that throws while drawing from blanking the whole page: the
 * frame and the sidebar stay, and the view's place shows a short notice.
 * The error itself is reported on the console by the renderer and is not
 * shown, since its text may come from a site's answer. The frame gives the
 * boundary a new key for each view, so changing view starts afresh.
 */
export class ViewErrorBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  private retry = (): void => this.setState({ failed: false });

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="alert alert-error" role="alert">
        <CircleAlert size={20} />
        <span>Cette vue a rencontré une erreur.</span>
        <button type="button" className="btn btn-secondary" onClick={this.retry}>
          Réessayer
        </button>
      </div>
    );
  }
}
